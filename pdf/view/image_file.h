#pragma once
// Decodes an image file (the JPEG pages written by pdftoppm) into straight
// RGBA pixels. gdk-pixbuf does the decoding; it needs no display and no GTK.
#include <string>

#include "pdf/view/document.h"

// On failure returns false, leaves the image empty and puts the decoder's own
// message into loaderError (empty when the decoder gave none).
bool LoadImageFileRgba(const std::string& path, Lx::Pdf::PageImage& image, std::string& loaderError);
