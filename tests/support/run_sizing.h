// Runs sized from the host's memory reserve most of it for their arrays. Under the sanitizers
// that costs tens of seconds a run (the sanitizer writes the shadow of every page it maps), so
// in that build runs whose outcome does not depend on the capacity ask for one unit instead.
#pragma once

namespace dravik::test {

#ifdef DRAVIK_TEST_SANITIZED
inline constexpr const char* kSanitizedSizing = " -imem 1";
#else
inline constexpr const char* kSanitizedSizing = "";
#endif

}  // namespace dravik::test
