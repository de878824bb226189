// The names "@param" lines give bank members: checked against the code
// they live in, and turned into the text that lets GLSL and Shadertoy code
// read them. Pure text in, text out.
//
// A name becomes a macro ("#define speed slider[0]") put after the engine's
// prelude and before the code, so it reads the member wherever the code is,
// and the code's line numbers stay as they were. A macro rewrites every
// whole-word use of its name, so a name the code already gives something
// else (a variable, a function, a macro, a struct field or swizzle after a
// dot) is refused at its annotation's line rather than left to break the
// compile somewhere else.
#pragma once

#include "translate/param_annotations.h"

#include <string>
#include <string_view>

namespace qv {

// Drops from `notes` each name that clashes with GLSL's own words, the
// engine's prelude (and Shadertoy's inputs), an earlier line's name or the
// code's own identifiers, counting an error at its line. Lua names are
// table keys: only a keyword or a repeated name clashes there.
void dropClashingNames(std::string_view code, AnnotationDialect dialect, ParamAnnotations &notes);

// The macros that give GLSL or Shadertoy code its names, to put right in
// front of the code: one "#define NAME member" line per name and, for
// converted Shadertoy code, the bank under the names the conversion gave it
// (qv_user_slider for slider, ...) where the code does not declare those
// itself, then "#line 1". Empty when there is nothing to define (Lua, or
// code without names), so such code compiles exactly as before.
std::string paramNameMacros(std::string_view code, AnnotationDialect dialect);

} // namespace qv
