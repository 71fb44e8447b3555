#pragma once

namespace platform {

// The session bus of the desktop, when it has one. The app never starts a
// bus of its own: where the environment names none and none listens at its
// usual place ($XDG_RUNTIME_DIR/bus), the D-Bus library would otherwise
// fork a helper to launch one at the first use of the bus (Qt's
// accessibility bridge at the first widget text, the keychain), hold up the
// thread that asked until the helper ended, and leave a daemon behind.
namespace SessionBus {

// The address that tells every D-Bus user of this process, and of the
// programs it starts, that there is no session bus: the libraries refuse it
// at once.
inline constexpr char kNoBusAddress[] = "disabled:";

// Called before the application object is made: when the desktop has no
// session bus, names kNoBusAddress as the bus of this process. Whether it
// did.
bool keepFromLaunchingOne();

} // namespace SessionBus

} // namespace platform
