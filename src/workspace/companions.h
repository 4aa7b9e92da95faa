// SPDX-License-Identifier: GPL-3.0-or-later
// The files that travel with a picture: the camera's RAW file of the same
// shot (DSC_0001.NEF beside DSC_0001.JPG) and the XMP sidecars that
// developing programs write (DSC_0001.xmp, DSC_0001.JPG.xmp, and
// DSC_0001.NEF.xmp beside the RAW file).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum class CompanionKind { Raw, Sidecar };

// Whether extension (without its dot, any letter case) is one of the camera
// RAW formats: 3FR ARI ARW BAY CR2 CR3 CRW DCR DNG ERF FFF IIQ K25 KDC MEF
// MOS MRW NEF NRW ORF PEF RAF RAW RW2 RWL SR2 SRF SRW X3F.
bool IsRawExtension(std::string_view extension);

// A companion file of a picture, in the picture's folder.
struct Companion {
    std::string Name;  // its file name
    CompanionKind Kind = CompanionKind::Raw;
    // NAME.JPG.xmp: named after the whole picture name, not its stem.
    bool AfterWholeName = false;
};

// The picture name without its extension: up to the last dot, the whole
// name when it has none (or only a leading dot).
std::string_view NameStem(std::string_view name);

// The name a companion takes beside its picture's copy named
// pictureDestination, made from pictureName: DSC_0001.NEF beside
// "DSC_0001 (2).JPG" becomes "DSC_0001 (2).NEF", DSC_0001.JPG.xmp becomes
// "DSC_0001 (2).JPG.xmp". The companion's own extension keeps its letter
// case.
std::string CompanionDestination(const std::string& pictureName, const Companion& companion,
                                 const std::string& pictureDestination);

// The names of one folder that can be companions, read with one listing.
// Only regular files (or links to them) count.
class FolderCompanions {
public:
    FolderCompanions() = default;
    // Lists folder once; a folder that cannot be read has no companions.
    static FolderCompanions Read(const std::string& folder);
    // The same from names given (for tests; every name taken as a regular
    // file).
    static FolderCompanions FromNames(const std::vector<std::string>& names);

    // The companions of the picture named pictureName in this folder, by
    // name in byte order: the files named after its stem with a RAW or the
    // XMP extension, its own "NAME.EXT.xmp", and the sidecar "NAME.RAW.xmp"
    // of each RAW file among them. The picture itself is never its own
    // companion. Names match exactly, extensions in any letter case.
    std::vector<Companion> Of(const std::string& pictureName) const;
    // Whether a RAW file is among them.
    bool HasRaw(const std::string& pictureName) const;

private:
    void Add(const std::string& name);
    // Companion candidates by the part of their name before the last dot.
    std::unordered_map<std::string, std::vector<Companion>> byBase_;
};

// The companions of listed pictures, each folder listed once and kept until
// Forget: what the windows ask for every picture they show.
class CompanionIndex {
public:
    // Whether the picture at path has a RAW companion.
    bool HasRaw(const std::string& path);
    // Folders are listed anew when next asked (after an Open, "Clear all").
    void Forget() { folders_.clear(); }
    std::size_t FoldersListed() const { return listings_; }

private:
    std::unordered_map<std::string, FolderCompanions> folders_;
    std::size_t listings_ = 0;
};
