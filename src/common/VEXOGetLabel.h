#pragma once

namespace platform {
class Label;
}

// A factory of clear labels in fixed bold font sizes. Each call returns a
// new label without a parent; the caller's view takes it when it adds it.
class VEXOGetLabel {
public:
    static platform::Label* getClearLabel();
    static platform::Label* getMostLabel();
    static platform::Label* getNomalLabel();
    static platform::Label* getNomalLabel_10();
    static platform::Label* getNomalLabel_11();
    static platform::Label* getNomalLabel_12();
    static platform::Label* getNomalLabel_13();
    static platform::Label* getNomalLabel_14();
    static platform::Label* getNomalLabel_15();
    static platform::Label* getNomalLabel_16();
    static platform::Label* getNomalLabel_16_ST();
    static platform::Label* getNomalLabel_17();
    static platform::Label* getNomalLabel_18();
    static platform::Label* getNomalLabel_19();
    // 35 points like getNomalLabel_35: the screens that ask for "20" get the
    // large face.
    static platform::Label* getNomalLabel_20();
    static platform::Label* getNomalLabel_35();
};
