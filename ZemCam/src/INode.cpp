// What a node answers when it stands for nothing.
#include "ZemCam/INode.h"

namespace ZemCam {

bool INode::IsValid() const {
    return false;
}

NodeType INode::GetType() const {
    return NodeType::Unknown;
}

const char* INode::GetName() const {
    return "";
}

const char* INode::GetDisplayName() const {
    return "";
}

AccessMode INode::GetAccessMode() {
    return NI;
}

bool INode::IsVisible() {
    return false;
}

INode::~INode() = default;

} // namespace ZemCam
