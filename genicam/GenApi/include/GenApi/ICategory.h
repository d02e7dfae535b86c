#pragma once

#include "GenApi/IValue.h"

namespace GenApi_3_2 {

class GENAPI_API ICategory : virtual public IValue {
public:
    // The nodes the category lists with pFeature, in document order.
    virtual void GetFeatures(NodeList_t& Features) const = 0;
};

} // namespace GenApi_3_2
