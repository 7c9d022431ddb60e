#pragma once
// What boot needs of the kernel file system, which lives beside the shell (host/shell/files*
// and the disc image reader). Until that lands, file_system_seam.cpp holds stand-ins that
// say so in the log; the file system replaces that file with its own definitions.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct GameLocation;

namespace files {

// Reads a file from the root folder of a disc image. False when the image is not a disc of
// the console or does not hold the file.
bool ReadDiscImageFile(const std::filesystem::path& image, const std::string& name,
                       std::vector<uint8_t>& bytes);

// Mounts the console's partitions for the located game: the disc device on the assets
// folder or the disc image, the hard-disk partitions on folders below hardDisk (created
// when missing), and the drive letters of a freshly started title. False after an error
// line.
bool MountGame(const GameLocation& game, const std::filesystem::path& hardDisk);

}  // namespace files
