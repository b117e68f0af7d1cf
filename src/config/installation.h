#pragma once

// The installation: where things are (paths.h) and how its files are read and replaced
// (files.h).
#include "config/files.h"
#include "config/paths.h"
