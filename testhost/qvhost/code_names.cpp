/*
 * Reads the "@param" lines of an instance's stored code in the dialect its Language popup selects,
 * then finds a line by code name, label or parameter index, or writes one as a short note.
 */
#include "testhost/qvhost/code_names.h"

#include "base/language.h"
#include "base/param_indices.h"

#include <cstdio>

namespace qvh {
namespace {

// The plug-in reads each language's lines in its dialect.
qv::AnnotationDialect dialectOf(qv::Language language)
{
    switch (language) {
    case qv::Language::Shadertoy: return qv::AnnotationDialect::Shadertoy;
    case qv::Language::Lua: return qv::AnnotationDialect::Lua;
    // Every language other than Shadertoy and Lua is read as GLSL.
    default: return qv::AnnotationDialect::Glsl;
    }
}

std::string number(double v)
{
    char text[32];
    // %g keeps six significant digits: 1.5 gives "1.5", 0.1234567 gives "0.123457".
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

} // namespace

qv::ParamAnnotations codeAnnotations(Instance &instance)
{
    qv::Language language = qv::languageOfPopup(instance.param(qv::kLanguageParam).u.pd.value);
    return qv::parseParamAnnotations(instance.arbitraryText(qv::kCodeParam), dialectOf(language));
}

const qv::ParamLabel *findNamed(const qv::ParamAnnotations &notes, const std::string &name)
{
    // Two passes, so a code name anywhere wins over an earlier line whose label matches.
    for (const qv::ParamLabel &label : notes.labels)
        if (label.name == name)
            return &label;
    for (const qv::ParamLabel &label : notes.labels)
        if (label.label == name)
            return &label;
    return nullptr;
}

const qv::ParamLabel *lineOfParam(const qv::ParamAnnotations &notes, PF_ParamIndex index)
{
    for (const qv::ParamLabel &label : notes.labels)
        if (qv::bankFirstParam(label.bank) + label.member == index)
            return &label;
    return nullptr;
}

std::string codeNote(const qv::ParamLabel &label)
{
    std::string note = label.name;
    if (!label.defaults.empty())
        note += std::string(note.empty() ? "" : ", ") + "default ";
    for (std::size_t i = 0; i < label.defaults.size(); ++i)
        note += (i ? "," : "") + number(label.defaults[i]);
    return note;
}

} // namespace qvh
