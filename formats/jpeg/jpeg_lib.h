// libjpeg's API header, preceded by the declarations it expects its includer to have made
// (size_t and FILE), so that every file can include it on its own.
#pragma once

// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
