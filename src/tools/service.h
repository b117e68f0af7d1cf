#pragma once

namespace orvane {

void installservice();
void unservice();

}  // namespace orvane
