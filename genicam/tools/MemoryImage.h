// A register space in memory for genicam-dump: zeros, overlaid with the segments of a
// memory image. Reads are counted; writes fail, as on a read-only device.
#pragma once

#include <GenApi/IPort.h>

#include <cstdint>
#include <string>
#include <vector>

class MemoryImage : public GenApi::IPort {
public:
    // Text image: lines "ADDRESS HEXBYTES" or 'ADDRESS "text"', '#' comments, later lines win;
    // or a raw file named *.bin placed at 0 or at FILE.bin@BASE. False with a message on error.
    bool Load(const std::string& spec, std::string& error);

    GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }
    void Read(void* buffer, int64_t address, int64_t length) override;
    void Write(const void* buffer, int64_t address, int64_t length) override;

    std::uint64_t reads() const { return m_reads; }
    std::uint64_t bytesRead() const { return m_bytes; }

private:
    struct Segment {
        std::uint64_t address;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Segment> m_segments;
    std::uint64_t m_reads = 0;
    std::uint64_t m_bytes = 0;
};
