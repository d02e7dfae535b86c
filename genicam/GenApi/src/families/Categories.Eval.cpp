// Categories: read-only nodes whose value is the list of features they group (their access
// mode, RO, is given in Access.Eval.cpp; their string form is their name).
#include "Engine.h"

namespace GenApi_3_2 {
namespace detail {

const std::vector<Id>& Engine::features(Id category) const {
    return m_s.categoryOf(node(category)).features;
}

} // namespace detail
} // namespace GenApi_3_2
