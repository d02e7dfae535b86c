// The device's feature list: built from the node map's feature nodes in their order,
// looked up by index and by name, and released when the device closes.
#include <limits>

#include "DeviceImpl.h"
#include "FeatureImpl.h"
#include "log.h"

namespace ZemCam {

namespace {

// Any principal interface type other than these six gives Unknown, and BuildFeatureList skips such
// a node.
NodeType ClassifyNode(GenApi::EInterfaceType type) {
    switch (type) {
    case GenApi::intfIInteger:
        return NodeType::Integer;
    case GenApi::intfIBoolean:
        return NodeType::Boolean;
    case GenApi::intfICommand:
        return NodeType::Command;
    case GenApi::intfIFloat:
        return NodeType::Float;
    case GenApi::intfIString:
        return NodeType::String;
    case GenApi::intfIEnumeration:
        return NodeType::Enumeration;
    default:
        return NodeType::Unknown;
    }
}

} // namespace

// Indices count only the accepted nodes, in node map order. For nodes [A integer, B non-feature, C
// float], A gets 0 and C gets 1.
void DeviceImpl::BuildFeatureList(Device* owner) {
    GenApi::NodeList_t nodes;
    m_nodeMap._Ptr()->GetNodes(nodes);
    ZEM_DEVICE_LOG(Info, " NodeList count=" << nodes.size());
    for (GenApi::INode* node : nodes) {
        // Stopping at INT32_MAX keeps `index + 1` from overflowing.
        if (m_numFeatures.load() == std::numeric_limits<int32_t>::max()) {
            break;
        }
        if (!node->IsFeature()) {
            continue;
        }
        const NodeType type = ClassifyNode(node->GetPrincipalInterfaceType());
        if (type == NodeType::Unknown) {
            continue;
        }
        const int index = m_numFeatures.load();
        // The FeatureImpl is made first because the name comes from it. On a duplicate the
        // unique_ptr drops it, the first node of that name keeps the index, and the count does not
        // advance.
        auto impl = std::make_unique<FeatureImpl>(owner, index, type, node);
        if (m_featureIndex.count(impl->GetName()) != 0) {
            ZEM_DEVICE_LOG(Warning, " duplicated feature " << impl->GetName());
            continue;
        }
        m_featureIndex.emplace(impl->GetName(), index);
        m_features.push_back(std::make_unique<Feature>(impl.release()));
        // The count grows only after the push, so a bound read from m_numFeatures never exceeds
        // m_features.
        m_numFeatures.store(index + 1);
    }
}

void DeviceImpl::ReleaseFeatures() {
    ZEM_LOCK(m_mutex);
    // GetNumFeatures reads the count without the lock, so it is zeroed before the vector empties.
    m_numFeatures.store(0);
    m_featureIndex.clear();
    m_features.clear();
}

Feature* DeviceImpl::GetFeature(int index) const {
    ZEM_LOCK(m_mutex);
    if (index < 0 || index >= m_numFeatures.load()) {
        return &g_emptyFeature;
    }
    return m_features[static_cast<size_t>(index)].get();
}

int DeviceImpl::GetFeatureIndex(const char* name) const {
    // An empty or null name returns before the lock is taken.
    if (!name || name[0] == '\0') {
        return -1;
    }
    ZEM_LOCK(m_mutex);
    const auto found = m_featureIndex.find(name);
    return found == m_featureIndex.end() ? -1 : found->second;
}

} // namespace ZemCam
