/*
 * Fulfils the declaration with an empty body: nothing is copied.
 */
#include "platform.h"

namespace orvane::uitest {

void providetools(const test::TempInstallation&) {}

}  // namespace orvane::uitest
