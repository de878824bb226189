// Values given by name for a pass's own uniforms: checked against the
// program's active uniforms as the linker listed them, then set after the
// engine's own. The names are only compared, never handed to GL.
#include "engine/named_uniforms.h"
#include "engine/uniforms.h"

#include <glad/gl.h>

#include <cmath>

namespace qv {

namespace {

enum class Kind { Float, Int, Bool };

struct UniformShape {
    GLenum type;
    Kind kind;
    int count;
};

// The only types a named value may set; a type with no row here (matrices, samplers, unsigned
// ints) is refused as Unsupported. count, 1 to 4, indexes the setter tables in setOne.
const UniformShape kShapes[] = {
    {GL_FLOAT, Kind::Float, 1}, {GL_FLOAT_VEC2, Kind::Float, 2}, {GL_FLOAT_VEC3, Kind::Float, 3},
    {GL_FLOAT_VEC4, Kind::Float, 4}, {GL_INT, Kind::Int, 1}, {GL_INT_VEC2, Kind::Int, 2},
    {GL_INT_VEC3, Kind::Int, 3}, {GL_INT_VEC4, Kind::Int, 4}, {GL_BOOL, Kind::Bool, 1},
    {GL_BOOL_VEC2, Kind::Bool, 2}, {GL_BOOL_VEC3, Kind::Bool, 3}, {GL_BOOL_VEC4, Kind::Bool, 4},
};

// Arrays (size above 1) get no row even of a listed type, so they too are Unsupported.
const UniformShape *shapeOf(const ActiveUniform &u)
{
    for (const UniformShape &shape : kShapes)
        if (shape.type == u.type && u.size == 1)
            return &shape;
    return nullptr;
}

const ActiveUniform *findActive(const std::vector<ActiveUniform> &active, const std::string &name)
{
    for (const ActiveUniform &u : active)
        if (u.name == name)
            return &u;
    return nullptr;
}

// Whole numbers within the 32-bit signed range: 3.0 passes, while 3.5 and 2147483648.0 fail, and
// NaN fails the first comparison.
bool isInt32(double v)
{
    return v == std::floor(v) && v >= -2147483648.0 && v <= 2147483647.0;
}

// Why `value` cannot be set on the program's uniforms (None: it can).
NamedUniformFault faultOf(const std::vector<ActiveUniform> &active, const NamedUniform &value, int &expected)
{
    // Checked in this order: an engine name is EngineOwned even if the program never reads it, and
    // expectedCount is written only once the shape is known.
    if (isEngineUniform(value.name))
        return NamedUniformFault::EngineOwned;
    const ActiveUniform *u = findActive(active, value.name);
    if (!u)
        return NamedUniformFault::NotActive;
    const UniformShape *shape = shapeOf(*u);
    if (!shape)
        return NamedUniformFault::Unsupported;
    expected = shape->count;
    if (value.count != shape->count)
        return NamedUniformFault::WrongCount;
    for (int i = 0; i < value.count; ++i)
        if (shape->kind == Kind::Int && !isInt32(value.values[i]))
            return NamedUniformFault::NotInteger;
    return NamedUniformFault::None;
}

// Precondition: faultOf gave None for this value, so the shape exists and count is 1 to 4.
void setOne(const ActiveUniform &u, const NamedUniform &value)
{
    const UniformShape *shape = shapeOf(u);
    GLfloat f[4];
    GLint n[4];
    for (int i = 0; i < value.count; ++i) {
        f[i] = static_cast<GLfloat>(value.values[i]);
        // A bool becomes 1 for any nonzero value (0.25 gives 1); an int converts exactly, since
        // isInt32 passed.
        n[i] = shape->kind == Kind::Bool ? (value.values[i] != 0.0) : static_cast<GLint>(value.values[i]);
    }
    using SetFloats = void (*)(GLint, GLsizei, const GLfloat *);
    using SetInts = void (*)(GLint, GLsizei, const GLint *);
    const SetFloats floats[] = {glUniform1fv, glUniform2fv, glUniform3fv, glUniform4fv};
    const SetInts ints[] = {glUniform1iv, glUniform2iv, glUniform3iv, glUniform4iv};
    if (shape->kind == Kind::Float)
        floats[value.count - 1](u.location, 1, f);
    else
        ints[value.count - 1](u.location, 1, n);  /* GL takes bools as ints */
}

} // namespace

std::vector<ActiveUniform> listActiveUniforms(unsigned program)
{
    GLint count = 0, longest = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    std::vector<ActiveUniform> list;
    // One buffer reused for every name, sized to the longest including its terminator, and at
    // least 1 so &name[0] stays writable.
    std::string name(static_cast<size_t>(longest > 0 ? longest : 1), '\0');
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, GLuint(i), GLsizei(name.size()), &length, &size, &type, &name[0]);
        ActiveUniform u{name.substr(0, size_t(length)), type, size, -1};
        // GL lists an array as name[0]; cutting it lets a value match the base name as the shader
        // writes it.
        if (u.name.size() > 3 && u.name.compare(u.name.size() - 3, 3, "[0]") == 0)
            u.name.resize(u.name.size() - 3);
        u.location = glGetUniformLocation(program, u.name.c_str());
        list.push_back(std::move(u));
    }
    return list;
}

// On the first refusal, records its index and fault and returns false, leaving later values
// unchecked; having no named values is true.
bool checkNamedUniforms(EngineState &s)
{
    NamedUniforms *named = s.ctx ? s.ctx->named : nullptr;
    if (!named)
        return true;
    named->fault = NamedUniformFault::None;
    for (size_t i = 0; i < named->values.size(); ++i) {
        named->fault = faultOf(s.active, named->values[i], named->expectedCount);
        if (named->fault != NamedUniformFault::None) {
            named->refused = i;
            return false;
        }
    }
    return true;
}

// Must follow a true checkNamedUniforms on the same s.active, since findActive's result is
// dereferenced unchecked. A repeated name is set once per entry, so its last value stays.
void setNamedUniforms(EngineState &s)
{
    if (!s.ctx || !s.ctx->named)
        return;
    for (const NamedUniform &value : s.ctx->named->values)
        setOne(*findActive(s.active, value.name), value);
}

} // namespace qv
