# QV::Glslang: glslang's front end as static libraries, found by name (Debian's
# CMake package also wants its command-line tools installed). The same on
# Linux (glslang-dev) and Windows (scripts/windows/build-deps.sh, without the
# SPIR-V optimizer and HLSL); the default resource limits come with both.
find_path(QV_GLSLANG_INCLUDE_DIR glslang/Public/ShaderLang.h REQUIRED)
set(QV_GLSLANG_LIBRARIES)
foreach(lib glslang MachineIndependent GenericCodeGen OGLCompiler OSDependent glslang-default-resource-limits)
    find_library(QV_GLSLANG_${lib} NAMES ${lib} REQUIRED)
    list(APPEND QV_GLSLANG_LIBRARIES ${QV_GLSLANG_${lib}})
endforeach()
find_library(QV_GLSLANG_HLSL NAMES HLSL)  # a part of its own only in builds with HLSL
if(QV_GLSLANG_HLSL)
    list(APPEND QV_GLSLANG_LIBRARIES ${QV_GLSLANG_HLSL})
endif()
find_package(Threads REQUIRED)
add_library(QV::Glslang INTERFACE IMPORTED GLOBAL)
set_target_properties(QV::Glslang PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${QV_GLSLANG_INCLUDE_DIR}
    INTERFACE_LINK_LIBRARIES "${QV_GLSLANG_LIBRARIES};${QV_GLSLANG_LIBRARIES};Threads::Threads")
