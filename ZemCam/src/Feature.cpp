// The public feature handle, and the placeholder feature.
#include "ZemCam/Feature.h"

#include "FeatureImpl.h"

namespace ZemCam {

// Has no owner and no node, so its names are empty, IsValid is false, value, limit and command
// calls give AccessDenied (InvalidArgs for a null output pointer), and enumeration lookups give
// the empty entry.
Feature g_emptyFeature(new FeatureImpl(nullptr, -1, NodeType::Unknown, nullptr));

Feature::Feature(FeatureImpl* impl) : m_impl(impl) {}

// The handle owns its implementation, so no two Features may share one FeatureImpl.
Feature::~Feature() {
    delete m_impl;
}

// Only the placeholder or a feature built with type Unknown reports false; a valid feature can
// still refuse each access.
bool Feature::IsValid() const {
    return m_impl->GetType() != NodeType::Unknown;
}

NodeType Feature::GetType() const {
    return m_impl->GetType();
}

const char* Feature::GetName() const {
    return m_impl->GetName().c_str();
}

const char* Feature::GetDisplayName() const {
    return m_impl->GetDisplayName().c_str();
}

AccessMode Feature::GetAccessMode() {
    return m_impl->GetAccessMode();
}

bool Feature::IsVisible() {
    return m_impl->IsVisible();
}

int Feature::GetIndex() const {
    return m_impl->GetIndex();
}

Result Feature::GetValue(const char** text) {
    return m_impl->GetValue(text);
}

Result Feature::GetValue(long* v) {
    return m_impl->GetValue(v);
}

Result Feature::GetValue(double* v) {
    return m_impl->GetValue(v);
}

// The value is read as a long, then narrowed to int. The long overload writes 0 before anything
// can fail, so a failed read stores 0 here and the result tells why.
Result Feature::GetValue(int* v) {
    if (!v) {
        return InvalidArgs;
    }
    long value = 0;
    const Result result = m_impl->GetValue(&value);
    *v = static_cast<int>(value);
    return result;
}

// Any non-zero long counts as true: an integer reading 2 gives true, and a float reading 0.4,
// truncated to 0, gives false.
Result Feature::GetValue(bool* v) {
    if (!v) {
        return InvalidArgs;
    }
    long value = 0;
    const Result result = m_impl->GetValue(&value);
    *v = value != 0;
    return result;
}

Result Feature::SetValue(long v) {
    return m_impl->SetValue(v);
}

Result Feature::SetValue(double v) {
    return m_impl->SetValue(v);
}

Result Feature::SetValue(const char* text) {
    return m_impl->SetValue(text);
}

Result Feature::GetMin(long* v) {
    return m_impl->GetLimit(FeatureImpl::Limit::Min, v);
}

Result Feature::GetMin(double* v) {
    return m_impl->GetLimit(FeatureImpl::Limit::Min, v);
}

Result Feature::GetMax(long* v) {
    return m_impl->GetLimit(FeatureImpl::Limit::Max, v);
}

Result Feature::GetMax(double* v) {
    return m_impl->GetLimit(FeatureImpl::Limit::Max, v);
}

Result Feature::GetInc(long* v) {
    return m_impl->GetLimit(FeatureImpl::Limit::Inc, v);
}

Result Feature::GetInc(double* v) {
    return m_impl->GetLimit(FeatureImpl::Limit::Inc, v);
}

Result Feature::Execute() {
    return m_impl->Execute();
}

bool Feature::IsExecuteDone(Result* result) {
    return m_impl->IsExecuteDone(result);
}

int Feature::GetNumEnumEntries() const {
    return m_impl->GetNumEnumEntries();
}

EnumEntry* Feature::GetEnumEntry(int index) const {
    return m_impl->GetEnumEntry(index);
}

EnumEntry* Feature::GetEnumEntry(const char* name) const {
    return m_impl->GetEnumEntry(name);
}

EnumEntry* Feature::GetEnumEntryByValue(long value) const {
    return m_impl->GetEnumEntryByValue(value);
}

} // namespace ZemCam
