#include "ui/messagebox.h"

namespace orvane {

void installmessagebox() {}

}  // namespace orvane
