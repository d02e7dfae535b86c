/*
 * Keeps a per-thread record of the last failure for GCGetLastError. Its text is supplied by
 * SetLastError or composed by NoteResult.
 */
#include "LastError.h"

#include "InfoValue.h"

namespace ZemSim {

using namespace GenTL;

namespace {

struct LastError {
    GC_ERROR code = GC_ERR_SUCCESS;
    std::string text;
    bool explained = false; // text set during the current call
    bool unread = false;    // not read with GCGetLastError since it was set
};

thread_local LastError t_last;

} // namespace

const char* ErrorName(GC_ERROR code) {
    const char* name = ErrorCodeName(code);
    return name ? name : "CUSTOM";
}

GC_ERROR SetLastError(GC_ERROR code, const std::string& text) {
    t_last.code = code;
    t_last.text = text;
    t_last.explained = true;
    return code;
}

// explained is cleared on every call, so a text from SetLastError covers only the failure that set
// it. A later failure without its own text gets the generated one.
GC_ERROR NoteResult(const char* function, GC_ERROR code) {
    if (code != GC_ERR_SUCCESS && !t_last.explained) {
        t_last.code = code;
        t_last.text = std::string(ErrorName(code)) + " in " + function;
    }
    if (code != GC_ERR_SUCCESS)
        t_last.unread = true;
    t_last.explained = false;
    return code;
}

GC_ERROR UnreadError() {
    return t_last.unread ? t_last.code : GC_ERR_SUCCESS;
}

GC_ERROR GetLastError(GC_ERROR* code, char* text, size_t* size) {
    if (code == nullptr || size == nullptr)
        return GC_ERR_INVALID_PARAMETER;
    t_last.unread = false;
    *code = t_last.code;
    // Delivered with default faults, so the value faults never garble the error text. Even a size
    // query marks the error as read.
    return Deliver(TextInfo(t_last.text), Faults{}, nullptr, text, size);
}

} // namespace ZemSim
