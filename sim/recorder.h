// The recorder: a record of every download, and the image bytes of each one,
// streamed to save_path + ".part" and renamed to save_path on completion when
// saving, and kept in memory only when asked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "sim/download_record.h"

namespace tovan::sim {

class Recorder {
public:
    // An empty `save_path` saves nothing.
    Recorder(std::string save_path, bool keep_image);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Starts the record of a new download.
    void begin();
    // The download in progress, for the serving thread to fill in.
    DownloadRecord& current() { return current_; }
    bool concluded() const { return concluded_; }

    // Prepares storage for the image: 0, or the erase-failure code.
    std::uint16_t prepare();
    // Stores the image bytes of an accepted block: `whole` sectors, then
    // `partial` bytes, each sector followed on the wire by its CRC.
    // 0, or the write-failure code.
    std::uint16_t store(std::uint8_t* unit, std::size_t whole, std::size_t partial);
    // Makes the saved image visible under its name: 0, or the write-failure code.
    std::uint16_t publish();
    // Ends the download in progress, once: a partial file is removed unless
    // `completed`, and the record joins records().
    void conclude(bool completed);

    // Safe from other threads.
    std::vector<DownloadRecord> records() const;
    std::vector<std::uint8_t> last_image() const;

private:
    bool saving() const { return !save_path_.empty(); }
    std::string part_path() const { return save_path_ + ".part"; }

    const std::string save_path_;
    const bool keep_image_;
    DownloadRecord current_;
    bool concluded_ = false;
    int part_fd_ = -1;
    std::vector<std::uint8_t> image_;  // the download in progress, when kept

    mutable std::mutex mutex_;  // guards records_ and last_image_
    std::vector<DownloadRecord> records_;
    std::vector<std::uint8_t> last_image_;
};

}  // namespace tovan::sim
