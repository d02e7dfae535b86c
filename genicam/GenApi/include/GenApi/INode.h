#pragma once

#include "GenApi/IBase.h"

namespace GenApi_3_2 {

class INodeMap;

// One node of a node map. Cast it to the typed interfaces (IInteger, IEnumeration, ...)
// with dynamic_cast or the CPointer helpers; a cast to an interface the node lacks is null.
class GENAPI_API INode : virtual public IBase {
public:
    // The name; with fullQualified, prefixed "Std::" or "Cust::" by its name space.
    virtual gcstring GetName(bool FullQualified = false) const = 0;
    // Standard for a name the description declares standard (SFNC), else Custom.
    virtual ENameSpace GetNameSpace() const = 0;
    // The DisplayName element, else the name (an enumeration entry's: its Name attribute).
    virtual gcstring GetDisplayName() const = 0;
    // The ToolTip element; "" when absent or not kept (SuppressStringsOnLoad).
    virtual gcstring GetToolTip() const = 0;
    // The Description element; "" when absent or not kept (SuppressStringsOnLoad).
    virtual gcstring GetDescription() const = 0;
    // The Visibility element; Beginner when absent.
    virtual EVisibility GetVisibility() const = 0;
    // True when the node is reachable from the Root category.
    virtual bool IsFeature() const = 0;
    // True when the description marks the node IsDeprecated.
    virtual bool IsDeprecated() const = 0;
    // The interface the node's kind stands for, e.g. intfIInteger for an IntReg.
    virtual EInterfaceType GetPrincipalInterfaceType() const = 0;
    // The Cachable element; WriteThrough when absent.
    virtual ECachingMode GetCachingMode() const = 0;
    // PollingTime in milliseconds, -1 when the node is not polled.
    virtual int64_t GetPollingTime() const = 0;
    // The node's element name in the description, e.g. "IntReg".
    virtual gcstring GetNodeKind() const = 0;
    // The node map that owns the node; never null.
    virtual INodeMap* GetNodeMap() const = 0;
    // Drops cached values of this node and of every node that depends on it.
    virtual void InvalidateNode() = 0;
    // The nodes this one selects (pSelected), in document order; empty for other nodes (a
    // category's features: ICategory::GetFeatures).
    virtual void GetSelectedFeatures(NodeList_t& nodes) const = 0;
    // The device event whose arrival invalidates this node (EventID: hex digits in upper
    // case, no leading zeros); empty when no event does.
    virtual gcstring GetEventID() const = 0;
    // Whether this is a Port that reads chunk data of acquired buffers (ChunkID or pChunkID)
    // instead of device registers; such a port has no data outside acquisition.
    virtual bool IsChunkPort() const = 0;
};

} // namespace GenApi_3_2
