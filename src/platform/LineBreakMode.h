#pragma once

namespace platform {

// How text that does not fit its width is broken or cut, with the values the
// tablet toolkit gives them.
enum class LineBreakMode {
    WordWrap = 0,       // break between words; a word longer than the width is broken too
    CharacterWrap = 1,  // break between any two characters
    Clip = 2,
    TruncateHead = 3,
    TruncateTail = 4,
    TruncateMiddle = 5,
};

} // namespace platform
