// Helpers of the engine tests: descriptions wrapped around a few nodes, and a register
// space in memory that counts its transfers.
#pragma once

#include <GenApi/GenApi.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace enginetest {

// A complete description: Root lists the given features; a Device port is always there.
inline std::string Description(const std::string& body, const std::string& rootFeatures = "") {
    // rootFeatures is split at commas: "A,B" gives pFeature A then pFeature B, an empty string
    // gives an empty Root, and two adjacent commas give an empty pFeature.
    std::string root = "<Category Name=\"Root\">";
    std::size_t start = 0;
    while (start < rootFeatures.size()) {
        std::size_t comma = rootFeatures.find(',', start);
        if (comma == std::string::npos) {
            comma = rootFeatures.size();
        }
        root += "<pFeature>" + rootFeatures.substr(start, comma - start) + "</pFeature>";
        start = comma + 1;
    }
    root += "</Category>";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<RegisterDescription ModelName=\"M\" VendorName=\"V\" StandardNameSpace=\"None\" "
           "SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\" "
           "MajorVersion=\"1\" MinorVersion=\"0\" SubMinorVersion=\"0\" "
           "ProductGuid=\"0\" VersionGuid=\"0\" "
           "xmlns=\"http://www.genicam.org/GenApi/Version_1_1\">\n" +
           root + body + "<Port Name=\"Device\"/>\n</RegisterDescription>\n";
}

// Register space backed by a byte vector, 0x10000 bytes (64 KiB) by default, that counts the
// transfers made through the IPort interface; put32le and get32le touch the bytes directly without
// counting, so a test can change the device behind the cache.
class MemoryPort : public GenApi::IPort {
public:
    explicit MemoryPort(std::size_t size = 0x10000) : bytes(size, 0) {}

    GenApi::EAccessMode GetAccessMode() const override { return mode; }
    void Read(void* buffer, int64_t address, int64_t length) override {
        // Counted before the check, so a refused read still adds to reads.
        ++reads;
        check(address, length);
        std::memcpy(buffer, bytes.data() + address, static_cast<std::size_t>(length));
    }
    void Write(const void* buffer, int64_t address, int64_t length) override {
        ++writes;
        check(address, length);
        std::memcpy(bytes.data() + address, buffer, static_cast<std::size_t>(length));
        // Kept for tests that inspect the last transfer, and set only after the write succeeded.
        lastWriteAddress = address;
        lastWriteLength = length;
    }

    void put32le(std::size_t address, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes[address + i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    }
    // Builds the value from the highest byte down: the bytes 02 00 00 00 give 2.
    std::uint32_t get32le(std::size_t address) const {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) {
            v = v << 8 | bytes[address + i];
        }
        return v;
    }

    std::vector<std::uint8_t> bytes;
    GenApi::EAccessMode mode = GenApi::RW;
    int reads = 0;
    int writes = 0;
    int64_t lastWriteAddress = -1;
    int64_t lastWriteLength = -1;
    // check runs for writes as well as reads, so setting this makes both throw TimeoutException.
    bool failReads = false;

private:
    void check(int64_t address, int64_t length) {
        if (failReads) {
            GCTHROW(TimeoutException, "Port read timeout");
        }
        // The end of the range must not pass the vector: with 0x10000 bytes, address 0xFFFE and
        // length 4 end at 0x10002 and raise AccessException.
        if (address < 0 || length < 0 ||
            static_cast<std::size_t>(address + length) > bytes.size()) {
            GCTHROW(AccessException, "address 0x%llx outside the memory",
                    static_cast<unsigned long long>(address));
        }
    }
};

inline std::unique_ptr<GenApi::INodeMap> Load(const std::string& xml) {
    // The caller owns the returned map; CreateNodeMap is given "Device" as its argument.
    GenApi::CNodeMapFactory factory(GenApi::ContentType_Xml, xml.data(), xml.size());
    return std::unique_ptr<GenApi::INodeMap>(factory.CreateNodeMap("Device"));
}

// A node map over a memory port.
struct Camera {
    explicit Camera(const std::string& body, const std::string& features = "")
        : map(Load(Description(body, features))) {
        // Connect ties the map's ports to this MemoryPort, so every transfer of the tests is
        // counted here.
        map->Connect(&port);
    }
    GenApi::INode* node(const char* name) const { return map->GetNode(name); }
    template <class T>
    T* as(const char* name) const {
        // Returns null when the node is missing or does not implement T.
        return dynamic_cast<T*>(map->GetNode(name));
    }

    // Declared before map, so port is built first and destroyed after map, outliving the map that
    // points to it.
    MemoryPort port;
    std::unique_ptr<GenApi::INodeMap> map;
};

} // namespace enginetest
