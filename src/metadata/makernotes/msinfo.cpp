#include "makernotes/msinfo.h"

TImageInfo* CurrentImageInfo = nullptr;

TmsInfo::TmsInfo(bool fromTiff, TImageInfo* imageInfo) : FromTiff(fromTiff), ImageInfo(imageInfo) {}

bool TmsInfo::ReadMakerNote(TImageInfo*)
{
    return false;
}
