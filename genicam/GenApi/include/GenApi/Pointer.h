// Typed views of a node: CIntegerPtr p = node; if (p) p->SetValue(3);
#pragma once

#include "GenApi/IBoolean.h"
#include "GenApi/ICategory.h"
#include "GenApi/ICommand.h"
#include "GenApi/IEnumeration.h"
#include "GenApi/IFloat.h"
#include "GenApi/IInteger.h"
#include "GenApi/IPort.h"
#include "GenApi/IRegister.h"
#include "GenApi/IString.h"

namespace GenApi_3_2 {

template <class T>
class CPointer {
public:
    CPointer() = default;
    // Null when the node is null or does not offer interface T.
    CPointer(INode* node) : m_ptr(dynamic_cast<T*>(node)) {}
    CPointer(IBase* base) : m_ptr(dynamic_cast<T*>(base)) {}
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    operator T*() const { return m_ptr; }
    bool IsValid() const { return m_ptr != nullptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

private:
    T* m_ptr = nullptr;
};

using CNodePtr = CPointer<INode>;
using CValuePtr = CPointer<IValue>;
using CIntegerPtr = CPointer<IInteger>;
using CFloatPtr = CPointer<IFloat>;
using CBooleanPtr = CPointer<IBoolean>;
using CStringPtr = CPointer<IString>;
using CCommandPtr = CPointer<ICommand>;
using CEnumerationPtr = CPointer<IEnumeration>;
using CEnumEntryPtr = CPointer<IEnumEntry>;
using CRegisterPtr = CPointer<IRegister>;
using CCategoryPtr = CPointer<ICategory>;
using CPortPtr = CPointer<IPort>;

} // namespace GenApi_3_2
