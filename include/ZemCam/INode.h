// The common view of a feature and of an enumeration entry.
#pragma once

#include "ZemCam/Export.h"
#include "ZemCam/Types.h"

namespace ZemCam {

// What Feature and EnumEntry have in common. The base answers as an empty node does, so
// that a placeholder never needs a null check.
class ZEMCAM_API INode {
public:
    // Whether the node stands for a real node of a device; false for placeholders.
    virtual bool IsValid() const;
    // The node's kind; Unknown for the base.
    virtual NodeType GetType() const;
    // The name without name space; "" for the base. Valid while the node lives.
    virtual const char* GetName() const;
    // The display name; "" for the base. Valid while the node lives.
    virtual const char* GetDisplayName() const;
    // The current access mode; NI when it cannot be told.
    virtual AccessMode GetAccessMode();
    // Whether the node is available and meant to be shown; false when it cannot be told.
    virtual bool IsVisible();
    virtual ~INode() = 0;

protected:
    INode() = default;
    INode(const INode&) = default;
    INode& operator=(const INode&) = default;
};

} // namespace ZemCam
