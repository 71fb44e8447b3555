#pragma once

// Told by the registration screen to close the whole user panel.
class VEXOSignUpViewControllerDelegate {
public:
    virtual ~VEXOSignUpViewControllerDelegate() = default;
    virtual void backToRootView() = 0;
};
