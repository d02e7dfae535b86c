// Fuzz target: a description must load or raise a GenericException, and every node of a
// loaded map must read, write or raise one, never crash or hang.
#include <GenApi/GenApi.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Zeros everywhere; large transfers are refused so that one input stays quick.
class ZeroPort : public GenApi::IPort {
public:
    // Every port node connected to this object reports read/write access.
    GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }
    // The address is ignored. A null buffer, or a length outside 1..4096, raises AccessException,
    // which exercise catches.
    void Read(void* buffer, int64_t, int64_t length) override {
        if (buffer == nullptr || length < 1 || length > 4096) {
            GCTHROW(AccessException, "transfer of %lld bytes refused",
                    static_cast<long long>(length));
        }
        std::memset(buffer, 0, static_cast<std::size_t>(length));
    }
    // After the same checks as Read, the written bytes are discarded.
    void Write(const void* buffer, int64_t, int64_t length) override {
        if (buffer == nullptr || length < 1 || length > 4096) {
            GCTHROW(AccessException, "transfer of %lld bytes refused",
                    static_cast<long long>(length));
        }
    }
};

void exercise(GenApi::INode* node) {
    using namespace GenApi;
    // One try covers all the calls, so the first exception skips the remaining calls on this node
    // only.
    try {
        node->GetAccessMode();
        if (auto* v = dynamic_cast<IValue*>(node)) {
            gcstring text = v->ToString();
            // Writing back the node's own text also drives the write path, through the port, for
            // nodes that reach one.
            v->FromString(text);
        }
        if (auto* i = dynamic_cast<IInteger*>(node)) {
            i->GetMin();
            i->GetMax();
            i->GetInc();
        }
        if (auto* f = dynamic_cast<IFloat*>(node)) {
            f->GetMin();
            f->GetMax();
        }
        if (auto* c = dynamic_cast<ICommand*>(node)) {
            c->Execute();
            c->IsDone();
        }
    } catch (const GenICam::GenericException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace GenApi;
    // Input that starts with "PK", the zip local header signature, is loaded as zipped XML;
    // anything else is loaded as plain XML.
    bool zipped = size >= 2 && data[0] == 'P' && data[1] == 'K';
    std::unique_ptr<INodeMap> map;
    try {
        CNodeMapFactory factory(zipped ? ContentType_ZippedXml : ContentType_Xml, data, size);
        map.reset(factory.CreateNodeMap("Device"));
    } catch (const GenICam::GenericException&) {
        return 0;
    }
    ZeroPort port;
    NodeList_t nodes;
    map->GetNodes(nodes);
    // Every port node goes to the same ZeroPort before any node is used, so reads through them
    // return zeros.
    for (INode* n : nodes) {
        if (n->GetPrincipalInterfaceType() == intfIPort) {
            map->Connect(&port, n->GetName());
        }
    }
    for (INode* n : nodes) {
        exercise(n);
    }
    // Poll advances the map's polling time by 1000 ms, which reaches nodes that refresh on a
    // polling interval.
    map->Poll(1000);
    return 0;
}
