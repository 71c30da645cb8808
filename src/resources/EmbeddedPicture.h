#pragma once

namespace velyra {

struct EmbeddedPicture {
    const char* name;
    const char* svg;
};

extern const EmbeddedPicture kEmbeddedPictures[];
extern const int kEmbeddedPictureCount;

} // namespace velyra
