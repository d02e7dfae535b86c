// Loading categories: the features a Category lists with pFeature, and, once the store is
// linked, which nodes are features (reachable from Root).
#include "Builder.h"
#include "Text.h"

namespace GenApi_3_2 {
namespace detail {

void LoadCategoryElement(Builder& b, Draft& d, const pugi::xml_node& c, Elem el) {
    if (el != Elem::pFeature) {
        return;
    }
    Id feature = b.pending(Trim(b.elementText(c)), "pFeature", d.id);
    RecordOf(d.records->categories, d.n.category).features.push_back(feature);
}

void MarkFeatures(Store& s) {
    if (s.root == kNone) {
        return;
    }
    std::vector<Id> stack{s.root};
    while (!stack.empty()) {
        Id id = stack.back();
        stack.pop_back();
        Node& n = s.nodes[id];
        if (n.isFeature) {
            continue;
        }
        n.isFeature = true;
        if (n.category == kNone) {
            continue;
        }
        const std::vector<Id>& features = s.categories[n.category].features;
        for (auto it = features.rbegin(); it != features.rend(); ++it) {
            if (!s.nodes[*it].isFeature) {
                stack.push_back(*it);
            }
        }
    }
}

} // namespace detail
} // namespace GenApi_3_2
