#pragma once
// stb_image as a private copy of the including file: STB_IMAGE_STATIC keeps
// every function internal, so copies in the program and its tests cannot
// clash. Set any further STBI_ options before including this.
#define STB_IMAGE_STATIC
// File names are UTF-8 on every system (Windows: opened as UTF-16).
#define STBI_WINDOWS_UTF8
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop
