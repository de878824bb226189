// The host's effect interface as the plug-in and the simulator use it: the
// names, values and layouts of the After Effects SDK (Windows x64 branch),
// declared here so the project builds without the SDK. A Windows build that
// has the real SDK defines QV_USE_REAL_AE_SDK and gets the host's own headers.
#pragma once

#ifdef QV_USE_REAL_AE_SDK
#include "AE_Effect.h"
#include "AE_EffectCB.h"
#include "AE_EffectCBSuites.h"
#include "AE_EffectSuites.h"
#include "AE_GeneralPlug.h"
#include "AE_Macros.h"
#include "SPBasic.h"
#else

#include <cstddef>
#include <cstdint>

extern "C" {

/* ---- scalar types ---- */
typedef int32_t A_long;
// Every scalar here has a fixed width (32-bit A_long and A_u_long, 16-bit shorts, one-byte chars),
// so a struct built from them has one layout on every compiler, and the static_asserts at the end
// can check it against the host's.
typedef uint32_t A_u_long;
typedef short A_short;
typedef unsigned short A_u_short;
typedef char A_char;
typedef unsigned char A_u_char;
typedef unsigned char A_Boolean;
typedef double A_FpLong;
typedef float A_FpShort;
typedef A_long A_Err;
typedef void *A_Handle;
// 64-bit, so a handle size (A_HandleSize, and host_new_handle's argument) can pass 4 GB.
typedef uint64_t A_u_longlong;
typedef A_u_longlong A_HandleSize;
typedef A_u_short A_UTF16Char;
// A rational time: a signed value over an unsigned scale, the same pair PF_InData gives as
// current_time over time_scale.
typedef struct { A_long value; A_u_long scale; } A_Time;
typedef struct { A_long num; A_u_long den; } A_Ratio;
typedef struct { A_FpLong mat[4][4]; } A_Matrix4;
// A pointer to a pointer to an opaque struct: the bytes behind it are reached only through the
// memory suite (AEGP_LockMemHandle gives the pointer, AEGP_UnlockMemHandle and AEGP_FreeMemHandle
// end its use).
typedef struct _Up_OpaqueMem **AEGP_MemHandle;

// A 32-bit fixed-point number with 16 fraction bits: 1.0 is 65536, 0.5 is 32768.
typedef A_long PF_Fixed;
typedef A_u_long PF_UFixed;
// One byte, unlike SPBoolean's four: a struct's padding depends on which boolean a field uses
// (PF_CheckBoxDef's dephault is followed by one reserved char and a reserved short).
typedef A_char PF_Boolean;
// Memory the host owns, reached through one more pointer: lock it (host_lock_handle) for a plain
// pointer, unlock it after use.
typedef void **PF_Handle;
// The effect_ref: an opaque pointer handed back as the first argument of every interact and
// SmartFX callback.
typedef struct PF_ProgressInfo *PF_ProgPtr;
typedef A_long PF_ParamValue;
typedef A_long PF_ParamIndex;
typedef A_FpLong PF_FpLong;
typedef A_FpShort PF_FpShort;
typedef struct { A_long h, v; } PF_Point;
typedef struct { A_long left, top, right, bottom; } PF_LRect;
typedef PF_LRect PF_Rect;
typedef PF_LRect PF_UnionableRect;
typedef struct { A_long num; A_u_long den; } PF_RationalScale;
typedef struct { A_short major; A_short minor; } PF_SpecVersion;
typedef PF_Handle PF_ArbitraryH;
typedef A_long PF_Err;
typedef A_long PF_Cmd;
typedef int32_t SPErr;
typedef int32_t SPBoolean;

/* ---- commands ---- */
enum {
    // The host sends these as plain numbers, so each name must keep its position: counting from 0
    // gives PF_Cmd_RENDER 11, PF_Cmd_SMART_PRE_RENDER 23 and PF_Cmd_SMART_RENDER 24. The unused
    // and reserved names hold places so later commands keep their values.
    PF_Cmd_ABOUT = 0,
    PF_Cmd_GLOBAL_SETUP,
    PF_Cmd_UNUSED_0,
    PF_Cmd_GLOBAL_SETDOWN,
    PF_Cmd_PARAMS_SETUP,
    PF_Cmd_SEQUENCE_SETUP,
    PF_Cmd_SEQUENCE_RESETUP,
    PF_Cmd_SEQUENCE_FLATTEN,
    PF_Cmd_SEQUENCE_SETDOWN,
    PF_Cmd_DO_DIALOG,
    PF_Cmd_FRAME_SETUP,
    PF_Cmd_RENDER,
    PF_Cmd_FRAME_SETDOWN,
    PF_Cmd_USER_CHANGED_PARAM,
    PF_Cmd_UPDATE_PARAMS_UI,
    PF_Cmd_EVENT,
    PF_Cmd_GET_EXTERNAL_DEPENDENCIES,
    PF_Cmd_COMPLETELY_GENERAL,
    PF_Cmd_QUERY_DYNAMIC_FLAGS,
    PF_Cmd_AUDIO_RENDER,
    PF_Cmd_AUDIO_SETUP,
    PF_Cmd_AUDIO_SETDOWN,
    PF_Cmd_ARBITRARY_CALLBACK,
    PF_Cmd_SMART_PRE_RENDER,
    PF_Cmd_SMART_RENDER,
    PF_Cmd_RESERVED1,
    PF_Cmd_RESERVED2,
    PF_Cmd_RESERVED3,
    PF_Cmd_GET_FLATTENED_SEQUENCE_DATA,
    PF_Cmd_TRANSLATE_PARAMS_TO_PREFS,
    PF_Cmd_RESERVED4,
    PF_Cmd_SMART_RENDER_GPU,
    PF_Cmd_GPU_DEVICE_SETUP,
    PF_Cmd_GPU_DEVICE_SETDOWN,
    // Not a command but the count of the ones above (34), usable as a bound for a table indexed by
    // command.
    PF_Cmd_NUM_CMDS
};

/* ---- errors ---- */
enum {
    // PF_Err_OUT_OF_MEMORY is 4 and the rest count on from 512: PF_Err_INVALID_INDEX 513 up to
    // PF_Err_CANNOT_PARSE_KEYFRAME_TEXT 518, with PF_Interrupt_CANCEL (517) in the same run, so a
    // cancel travels through the same PF_Err return as a failure.
    PF_Err_NONE = 0,
    PF_Err_OUT_OF_MEMORY = 4,
    PF_Err_INTERNAL_STRUCT_DAMAGED = 512,
    PF_Err_INVALID_INDEX,
    PF_Err_UNRECOGNIZED_PARAM_TYPE,
    PF_Err_INVALID_CALLBACK,
    PF_Err_BAD_CALLBACK_PARAM,
    PF_Interrupt_CANCEL,
    PF_Err_CANNOT_PARSE_KEYFRAME_TEXT
};
enum {
    // A_Err codes run 0 to 6; A_Err_MISSING_SUITE is set to 13 by hand, not after the others.
    A_Err_NONE = 0,
    A_Err_GENERIC,
    A_Err_STRUCT,
    A_Err_PARAMETER,
    A_Err_ALLOC,
    A_Err_WRONG_THREAD,
    A_Err_CONST_PROJECT_MODIFICATION,
    A_Err_MISSING_SUITE = 13
};
enum {
    // Returned by the SPBasicSuite functions (AcquireSuite and the rest); zero means success and
    // each other code is compared by value.
    kSPNoError = 0,
    kSPUnimplementedError = 0x21494D50,
    kSPBadParameterError = 0x5061726D,
    kSPSuiteNotFoundError = 0x53214664,
    // The cast turns the 32-bit pattern into a negative int32_t, so the enumerator stays inside a
    // 32-bit signed SPErr.
    kSPOutOfMemoryError = (int32_t)0xFFFFFF6C
};

/* ---- out flags ---- */
enum {
    // Single bits OR'd together into PF_OutData.out_flags; 1L is 32 bits wide on Windows, and the
    // highest bit used here (26) fits.
    PF_OutFlag_NONE = 0,
    PF_OutFlag_KEEP_RESOURCE_OPEN = 1L << 0,
    PF_OutFlag_WIDE_TIME_INPUT = 1L << 1,
    PF_OutFlag_NON_PARAM_VARY = 1L << 2,
    PF_OutFlag_RESERVED6 = 1L << 3,
    PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING = 1L << 4,
    PF_OutFlag_I_DO_DIALOG = 1L << 5,
    PF_OutFlag_USE_OUTPUT_EXTENT = 1L << 6,
    PF_OutFlag_SEND_DO_DIALOG = 1L << 7,
    PF_OutFlag_DISPLAY_ERROR_MESSAGE = 1L << 8,
    PF_OutFlag_I_EXPAND_BUFFER = 1L << 9,
    PF_OutFlag_PIX_INDEPENDENT = 1L << 10,
    PF_OutFlag_I_WRITE_INPUT_BUFFER = 1L << 11,
    PF_OutFlag_I_SHRINK_BUFFER = 1L << 12,
    PF_OutFlag_WORKS_IN_PLACE = 1L << 13,
    PF_OutFlag_CUSTOM_UI = 1L << 15,
    PF_OutFlag_REFRESH_UI = 1L << 17,
    PF_OutFlag_NOP_RENDER = 1L << 18,
    PF_OutFlag_I_USE_SHUTTER_ANGLE = 1L << 19,
    PF_OutFlag_I_USE_AUDIO = 1L << 20,
    PF_OutFlag_I_AM_OBSOLETE = 1L << 21,
    PF_OutFlag_FORCE_RERENDER = 1L << 22,
    PF_OutFlag_PiPL_OVERRIDES_OUTDATA_OUTFLAGS = 1L << 23,
    PF_OutFlag_I_HAVE_EXTERNAL_DEPENDENCIES = 1L << 24,
    PF_OutFlag_DEEP_COLOR_AWARE = 1L << 25,
    PF_OutFlag_SEND_UPDATE_PARAMS_UI = 1L << 26
};
// What PF_OutData.out_flags holds: a combination of the PF_OutFlag_ bits above.
typedef A_long PF_OutFlags;
enum {
    // A second, separate bit set that goes into PF_OutData.out_flags2; its bit numbers overlap
    // those of PF_OutFlags, so the two must not be mixed.
    PF_OutFlag2_NONE = 0,
    PF_OutFlag2_SUPPORTS_QUERY_DYNAMIC_FLAGS = 1L << 0,
    PF_OutFlag2_I_USE_3D_CAMERA = 1L << 1,
    PF_OutFlag2_I_USE_3D_LIGHTS = 1L << 2,
    PF_OutFlag2_PARAM_GROUP_START_COLLAPSED_FLAG = 1L << 3,
    PF_OutFlag2_I_AM_THREADSAFE = 1L << 4,
    PF_OutFlag2_SUPPORTS_SMART_RENDER = 1L << 10,
    PF_OutFlag2_FLOAT_COLOR_AWARE = 1L << 12,
    PF_OutFlag2_AE13_5_THREADSAFE = 1L << 22,
    PF_OutFlag2_SUPPORTS_GET_FLATTENED_SEQUENCE_DATA = 1L << 23,
    PF_OutFlag2_SUPPORTS_THREADED_RENDERING = 1L << 27
};
typedef A_long PF_OutFlags2;

/* ---- version packing ---- */
enum { PF_Stage_DEVELOP = 0, PF_Stage_ALPHA, PF_Stage_BETA, PF_Stage_RELEASE };
// Packs a version into one A_u_long (PF_OutData.my_version): VERS's low 3 bits go to bits 19-21
// and its next 4 to bits 26-29, SUBVERS and BUGVERS 4 bits each, STAGE 2 bits, BUILD 9 bits.
// PF_VERSION(1, 2, 3, PF_Stage_DEVELOP, 4) is 524288 + 65536 + 6144 + 0 + 4 = 595972. Bits beyond
// a field's mask are dropped: BUILD 512 packs as 0.
#define PF_VERSION(VERS, SUBVERS, BUGVERS, STAGE, BUILD)                       \
    ((((((A_u_long)(VERS)) >> 3) & 0xF) << 26) | ((((A_u_long)(VERS)) & 0x7) << 19) | \
     ((((A_u_long)(SUBVERS)) & 0xF) << 15) | ((((A_u_long)(BUGVERS)) & 0xF) << 11) | \
     ((((A_u_long)(STAGE)) & 0x3) << 9) | (((A_u_long)(BUILD)) & 0x1FF))

/* ---- pixels and worlds ---- */
typedef struct { A_u_char alpha, red, green, blue; } PF_Pixel;
typedef PF_Pixel PF_Pixel8;
typedef PF_Pixel PF_UnionablePixel;
typedef struct { A_u_short alpha, red, green, blue; } PF_Pixel16;
typedef struct { PF_FpShort alpha, red, green, blue; } PF_PixelFloat;
typedef PF_PixelFloat PF_Pixel32;
// Opaque: cast it to PF_Pixel8, PF_Pixel16 or PF_PixelFloat according to the world's depth.
typedef struct _PF_PixelOpaque *PF_PixelPtr;
enum { PF_MAX_CHAN8 = 255, PF_HALF_CHAN8 = 128, PF_MAX_CHAN16 = 32768, PF_HALF_CHAN16 = 16384 };

typedef A_long PF_WorldFlags;
// Bits of PF_LayerDef.world_flags.
enum { PF_WorldFlag_DEEP = 1L << 0, PF_WorldFlag_WRITEABLE = 1L << 1 };

// A pixel buffer: row y starts rowbytes * y bytes after data, and rowbytes need not equal width
// times the pixel size, so rows are stepped by rowbytes. The asserts below fix its size at 120
// bytes with origin_x at 104.
typedef struct PF_LayerDef {
    void *reserved0;
    void *reserved1;
    PF_WorldFlags world_flags;
    PF_PixelPtr data;
    A_long rowbytes;
    A_long width;
    A_long height;
    PF_UnionableRect extent_hint;
    void *platform_ref;
    A_long reserved_long1;
    void *reserved_long4;
    PF_RationalScale pix_aspect_ratio;
    void *reserved_long2;
    A_long origin_x;
    A_long origin_y;
    A_long reserved_long3;
    // For a layer parameter, one of PF_LayerDefault_MYSELF (-1) or PF_LayerDefault_NONE (0).
    A_long dephault;
} PF_LayerDef;
typedef PF_LayerDef PF_EffectWorld;
enum { PF_LayerDefault_MYSELF = -1, PF_LayerDefault_NONE = 0 };

/* ---- parameters ---- */
typedef A_long PF_ParamType;
// Counting from PF_Param_RESERVED at -1: LAYER 0, SLIDER 1 ... BUTTON 15, the two reserved names
// 16 and 17, POINT_3D 18. param_type picks which member of PF_ParamDefUnion holds the value.
enum {
    PF_Param_RESERVED = -1,
    PF_Param_LAYER = 0,
    PF_Param_SLIDER,
    PF_Param_FIX_SLIDER,
    PF_Param_ANGLE,
    PF_Param_CHECKBOX,
    PF_Param_COLOR,
    PF_Param_POINT,
    PF_Param_POPUP,
    PF_Param_CUSTOM,
    PF_Param_NO_DATA,
    PF_Param_FLOAT_SLIDER,
    PF_Param_ARBITRARY_DATA,
    PF_Param_PATH,
    PF_Param_GROUP_START,
    PF_Param_GROUP_END,
    PF_Param_BUTTON,
    PF_Param_RESERVED2,
    PF_Param_RESERVED3,
    PF_Param_POINT_3D
};
typedef A_long PF_ParamFlags;
enum {
    // Bits of PF_ParamDef.flags.
    PF_ParamFlag_RESERVED1 = 1 << 0,
    PF_ParamFlag_CANNOT_TIME_VARY = 1 << 1,
    PF_ParamFlag_CANNOT_INTERP = 1 << 2,
    PF_ParamFlag_RESERVED2 = 1 << 3,
    PF_ParamFlag_RESERVED3 = 1 << 4,
    PF_ParamFlag_COLLAPSE_TWIRLY = 1 << 5,
    PF_ParamFlag_SUPERVISE = 1 << 6,
    // An alias: the same bit as PF_ParamFlag_COLLAPSE_TWIRLY.
    PF_ParamFlag_START_COLLAPSED = PF_ParamFlag_COLLAPSE_TWIRLY,
    PF_ParamFlag_USE_VALUE_FOR_OLD_PROJECTS = 1 << 7,
    // Shares bit 7 with PF_ParamFlag_USE_VALUE_FOR_OLD_PROJECTS, so testing the bit cannot tell
    // the two apart.
    PF_ParamFlag_LAYER_PARAM_IS_TRACKMATTE = 1 << 7,
    PF_ParamFlag_EXCLUDE_FROM_HAVE_INPUTS_CHANGED = 1 << 8,
    PF_ParamFlag_SKIP_REVEAL_WHEN_UNHIDDEN = 1 << 9
};
typedef A_long PF_ParamUIFlags;
enum {
    // Bits of PF_ParamDef.ui_flags.
    PF_PUI_NONE = 0,
    PF_PUI_TOPIC = 1 << 0,
    PF_PUI_CONTROL = 1 << 1,
    PF_PUI_STD_CONTROL_ONLY = 1 << 2,
    PF_PUI_NO_ECW_UI = 1 << 3,
    PF_PUI_ECW_SEPARATOR = 1 << 4,
    PF_PUI_DISABLED = 1 << 5,
    PF_PUI_DONT_ERASE_TOPIC = 1 << 6,
    PF_PUI_DONT_ERASE_CONTROL = 1 << 7,
    PF_PUI_RADIO_BUTTON = 1 << 8,
    PF_PUI_INVISIBLE = 1 << 9
};
typedef A_long PF_ChangeFlags;
enum {
    // Bits that share storage with PF_ParamDef's id (the uu union): writing change_flags
    // overwrites the id.
    PF_ChangeFlag_NONE = 0,
    PF_ChangeFlag_CHANGED_VALUE = 1 << 0,
    PF_ChangeFlag_RESERVED = 1 << 1,
    PF_ChangeFlag_SET_TO_VARY = 1 << 2,
    PF_ChangeFlag_SET_TO_CONSTANT = 1 << 3
};
typedef A_short PF_ValueDisplayFlags;
enum { PF_ValueDisplayFlag_NONE = 0, PF_ValueDisplayFlag_PERCENT = 1, PF_ValueDisplayFlag_PIXEL = 2 };
typedef A_u_long PF_FSliderFlags;
enum { PF_FSliderFlag_NONE = 0, PF_FSliderFlag_WANT_PHASE = 1 };
// Each value is the number of decimal places shown: PF_Precision_TENTHS is 1,
// PF_Precision_THOUSANDTHS 3.
enum { PF_Precision_INTEGER, PF_Precision_TENTHS, PF_Precision_HUNDREDTHS, PF_Precision_THOUSANDTHS, PF_Precision_TEN_THOUSANDTHS };

// The text buffers below are one longer than these limits, for the terminating NUL: a parameter
// name fits 31 characters in 32 bytes.
#define PF_MAX_EFFECT_NAME_LEN 31
#define PF_MAX_EFFECT_MSG_LEN 255
#define PF_MAX_EFFECT_PARAM_NAME_LEN 31
#define PF_MAX_PARAM_DESCRIPTION_LEN 31

#define PF_MAX_PARAM_VALUE_LEN 31

typedef struct {
    A_long value;
    A_char value_str[PF_MAX_PARAM_VALUE_LEN + 1];
    A_char value_desc[PF_MAX_PARAM_DESCRIPTION_LEN + 1];
    A_long valid_min, valid_max, slider_min, slider_max, dephault;
} PF_SliderDef;
typedef struct {
    // Every value and limit here is PF_Fixed, so 2.5 is stored as 163840.
    PF_Fixed value;
    A_char value_str[PF_MAX_PARAM_VALUE_LEN + 1];
    A_char value_desc[PF_MAX_PARAM_DESCRIPTION_LEN + 1];
    PF_Fixed valid_min, valid_max, slider_min, slider_max, dephault;
    A_short precision;
    A_short display_flags;
} PF_FixedSliderDef;
// value and phase are doubles, but the limits and dephault are floats (PF_FpShort), so a default
// of 0.1 is kept as the nearest float. The one-byte useExponent is followed by 3 bytes of padding
// before exponent; the total, 88 bytes, is asserted below.
typedef struct {
    PF_FpLong value;
    PF_FpLong phase;
    A_char value_desc[PF_MAX_PARAM_DESCRIPTION_LEN + 1];
    PF_FpShort valid_min, valid_max, slider_min, slider_max, dephault;
    A_short precision;
    PF_ValueDisplayFlags display_flags;
    PF_FSliderFlags fs_flags;
    PF_FpShort curve_tolerance;
    PF_Boolean useExponent;
    PF_FpShort exponent;
} PF_FloatSliderDef;
typedef struct { PF_Fixed value, dephault, valid_min, valid_max; } PF_AngleDef;
typedef struct {
    // value is 32 bits wide while dephault is a one-byte PF_Boolean; the reserved char and short
    // bring nameptr's union to an aligned offset.
    PF_ParamValue value;
    PF_Boolean dephault;
    A_char reserved;
    A_short reserved1;
    union { const A_char *nameptr; } u;
} PF_CheckBoxDef;
typedef struct {
    PF_ParamValue value;
    A_short num_choices;
    A_short dephault;
    union { const A_char *namesptr; } u;
} PF_PopupDef;
typedef struct {
    PF_ParamValue value;
    union { const A_char *namesptr; } u;
} PF_ButtonDef;
// The 3 reserved bytes and the one-byte restrict_bounds together fill 4 bytes, keeping x_dephault
// aligned: 4 + 4 + 3 + 1 + 4 + 4 = 20 bytes, as asserted.
typedef struct {
    PF_Fixed x_value, y_value;
    A_char reserved[3];
    PF_Boolean restrict_bounds;
    PF_Fixed x_dephault, y_dephault;
} PF_PointDef;
// Six doubles and 16 reserved bytes: 48 + 16 = 64, as asserted.
typedef struct {
    PF_FpLong x_value, y_value, z_value;
    PF_FpLong x_dephault, y_dephault, z_dephault;
    char reserved[16];
} PF_Point3DDef;
typedef struct { PF_UnionablePixel value; PF_UnionablePixel dephault; } PF_ColorDef;
// id and pad take 4 bytes, and 4 more of padding align the handles: dephault at 8, value at 16,
// refconPV at 24, 32 bytes in all. The same short id appears in PF_ArbParamsExtra.
typedef struct {
    A_short id;
    A_short pad;
    PF_ArbitraryH dephault;
    PF_ArbitraryH value;
    void *refconPV;
} PF_ArbitraryDef;
typedef A_u_long PF_PathID;
typedef struct { PF_PathID path_id; A_long reserved0; A_long dephault; } PF_PathDef;

// One value whose live member is the one PF_ParamDef.param_type names; reading any other member
// reads the same bytes as another type. Its largest member, PF_LayerDef, makes it 120 bytes.
typedef union {
    PF_LayerDef ld;
    PF_SliderDef sd;
    PF_FixedSliderDef fd;
    PF_AngleDef ad;
    PF_CheckBoxDef bd;
    PF_ColorDef cd;
    PF_PointDef td;
    PF_PopupDef pd;
    PF_FloatSliderDef fs_d;
    PF_ArbitraryDef arb_d;
    PF_PathDef path_d;
    PF_ButtonDef button_d;
    PF_Point3DDef point3d_d;
} PF_ParamDefUnion;

// uu, ui_flags, the two widths, param_type, the 32-byte name, flags and unused come to 56 bytes,
// so the union sits at 56 and the whole at 56 + 120 = 176, both asserted below.
typedef struct PF_ParamDef {
    union { A_long id; PF_ChangeFlags change_flags; } uu;
    PF_ParamUIFlags ui_flags;
    A_short ui_width;
    A_short ui_height;
    PF_ParamType param_type;
    A_char name[PF_MAX_EFFECT_PARAM_NAME_LEN + 1];
    PF_ParamFlags flags;
    A_long unused;
    PF_ParamDefUnion u;
} PF_ParamDef, *PF_ParamDefPtr, **PF_ParamDefH;
// An array of pointers to definitions, indexed by parameter: params[i]->u holds parameter i's
// value.
typedef PF_ParamDef **PF_ParamList;

/* ---- callbacks in PF_InData ---- */
typedef struct {
    // Gets parameter index's value at what_time (in units of time_scale) into param; a definition
    // checked out this way is given back with checkin_param.
    PF_Err (*checkout_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time,
                             A_long time_step, A_u_long time_scale, PF_ParamDef *param);
    PF_Err (*checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef *param);
    PF_Err (*add_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def);
    // Non-zero (PF_Interrupt_CANCEL, for one) when the render should stop; PF_ABORT below calls it
    // with the effect_ref.
    PF_Err (*abort)(PF_ProgPtr effect_ref);
    PF_Err (*progress)(PF_ProgPtr effect_ref, A_long current, A_long total);
    // Slots kept only for their size so later fields keep their offsets: 5 function pointers (40
    // bytes) plus 4 + 3 + 10 pointers (136) give the asserted 176.
    void *register_ui;
    void *checkout_layer_audio;
    void *checkin_layer_audio;
    void *get_audio_data;
    void *reserved_str[3];
    void *reserved[10];
} PF_InteractCallbacks;

typedef struct {
    // 15 pointers (120) plus sprintf and strcpy (16) plus 2 pointers (16) plus one 4-byte long
    // come to 156, padded to the asserted 160.
    void *math1[15];  /* atan .. tan */
    int (*sprintf)(A_char *, const A_char *, ...);
    A_char *(*strcpy)(A_char *, const A_char *);
    void *math2[2];   /* asin, acos */
    A_long ansi_procs[1];
} PF_ANSICallbacks;

typedef struct _PF_UtilCallbacks {
    // 20 pointers (160 bytes) put host_new_handle at offset 160. The handle functions,
    // get_callback_addr and app end at 208, where ansi starts; after ansi (160) and the eight
    // color pointers, get_platform_data, host_get_handle_size and the two iterate pointers,
    // host_resize_handle lands at 464. The deep callbacks and one long bring it to 548, padded to
    // 552.
    void *sampling_and_compositing[20]; /* begin_sampling .. transform_world */
    PF_Handle (*host_new_handle)(A_u_longlong size);
    void *(*host_lock_handle)(PF_Handle pf_handle);
    void (*host_unlock_handle)(PF_Handle pf_handle);
    void (*host_dispose_handle)(PF_Handle pf_handle);
    void *get_callback_addr;
    void *app;
    PF_ANSICallbacks ansi;
    void *colorCB[8];
    void *get_platform_data;
    A_u_longlong (*host_get_handle_size)(PF_Handle pf_handle);
    void *iterate_origin_non_clip_src;
    void *iterate_generic;
    PF_Err (*host_resize_handle)(A_u_longlong new_sizeL, PF_Handle *handlePH);
    void *deep_callbacks[9]; /* subpixel_sample16 .. get_pixel_data16 */
    A_long reserved[1];
} PF_UtilCallbacks;

typedef struct {
    // A double and three shorts (14 bytes, padded to 16), then num_samples and 4 bytes of padding
    // before dataP: 32 bytes.
    struct { double rateF; A_short num_channels, format, sample_size; } fi;
    A_long num_samples;
    void *dataP;
} PF_SoundWorld;

typedef struct SPBasicSuite SPBasicSuite;

// Offsets the asserts check: inter takes 176 bytes, utils and effect_ref follow, and appl_id lands
// at 204; after the time, size and scale fields, global_data lands at 312; the sound world is
// aligned to 8 at 352, so pica_basicP is at 384, and the last three longs end at 404, padded to
// 408.
typedef struct PF_InData {
    PF_InteractCallbacks inter;
    // The PF_ handle and ANSI macros below go through this pointer by the name in_data, so they
    // compile only where a variable of that name is in scope.
    struct _PF_UtilCallbacks *utils;
    PF_ProgPtr effect_ref;
    A_long quality;
    PF_SpecVersion version;
    A_long serial_num;
    A_long appl_id;
    A_long num_params;
    A_long reserved;
    A_long what_cpu;
    A_long what_fpu;
    // current_time, time_step, total_time and local_time_step count in units of time_scale, the
    // same triple checkout_param and checkout_layer take.
    A_long current_time;
    A_long time_step;
    A_long total_time;
    A_long local_time_step;
    A_u_long time_scale;
    A_long field;
    PF_Fixed shutter_angle;
    A_long width;
    A_long height;
    PF_Rect extent_hint;
    A_long output_origin_x;
    A_long output_origin_y;
    PF_RationalScale downsample_x;
    PF_RationalScale downsample_y;
    PF_RationalScale pixel_aspect_ratio;
    A_long in_flags;
    PF_Handle global_data;
    PF_Handle sequence_data;
    PF_Handle frame_data;
    A_long start_sampL;
    A_long dur_sampL;
    A_long total_sampL;
    PF_SoundWorld src_snd;
    // The way to every other suite: AcquireSuite on it, by name and version number.
    SPBasicSuite *pica_basicP;
    A_long pre_effect_source_origin_x;
    A_long pre_effect_source_origin_y;
    PF_Fixed shutter_phase;
} PF_InData;

// return_msg starts at 100 after the fields before it; the sound world, aligned to 8, runs
// 368..400, and out_flags2 at 400 makes 408 bytes with padding.
typedef struct PF_OutData {
    A_u_long my_version;
    A_char name[PF_MAX_EFFECT_NAME_LEN + 1];
    PF_Handle global_data;
    A_long num_params;
    PF_Handle sequence_data;
    A_long flat_sdata_size;
    PF_Handle frame_data;
    A_long width;
    A_long height;
    PF_Point origin;
    PF_OutFlags out_flags;
    // 256 bytes: at most PF_MAX_EFFECT_MSG_LEN (255) characters and the NUL.
    A_char return_msg[PF_MAX_EFFECT_MSG_LEN + 1];
    A_long start_sampL;
    A_long dur_sampL;
    PF_SoundWorld dest_snd;
    PF_OutFlags2 out_flags2;
} PF_OutData;

// The size is 64-bit (A_u_longlong); the returned handle is locked with PF_LOCK_HANDLE before its
// bytes are touched, unlocked after, and freed with PF_DISPOSE_HANDLE.
#define PF_NEW_HANDLE(SIZE) (*in_data->utils->host_new_handle)((SIZE))
#define PF_LOCK_HANDLE(H) (*in_data->utils->host_lock_handle)((PF_Handle)(H))
#define PF_UNLOCK_HANDLE(H) (*in_data->utils->host_unlock_handle)((PF_Handle)(H))
#define PF_DISPOSE_HANDLE(H) (*in_data->utils->host_dispose_handle)((PF_Handle)(H))
#define PF_GET_HANDLE_SIZE(H) (*in_data->utils->host_get_handle_size)((PF_Handle)(H))
// Takes the handle's address: the host may replace the handle while resizing, and a copy of the
// old one would no longer be valid.
#define PF_RESIZE_HANDLE(SIZE, HP) (*in_data->utils->host_resize_handle)((SIZE), (PF_Handle *)(HP))
// Names the function pointer only; the arguments follow at the call, as in PF_SPRINTF(buffer,
// format, ...).
#define PF_SPRINTF (*in_data->utils->ansi.sprintf)
#define PF_STRCPY(DST, SRC) (*in_data->utils->ansi.strcpy)((DST), (SRC))
#define PF_ABORT(IN_DATA) (*(IN_DATA)->inter.abort)((IN_DATA)->effect_ref)
// The what_time, time_step and time_scale arguments pass through unchanged, so they must be in the
// same units as in_data's.
#define PF_CHECKOUT_PARAM(IN_DATA, I, T, S, SC, P) \
    (*(IN_DATA)->inter.checkout_param)((IN_DATA)->effect_ref, (I), (T), (S), (SC), (P))
#define PF_CHECKIN_PARAM(IN_DATA, P) (*(IN_DATA)->inter.checkin_param)((IN_DATA)->effect_ref, (P))
#define PF_ADD_PARAM(IN_DATA, I, DEF) (*(IN_DATA)->inter.add_param)((IN_DATA)->effect_ref, (I), (DEF))

// The entry point's signature: the host calls it once per command, and extra points at the
// command's own data (PF_PreRenderExtra for PF_Cmd_SMART_PRE_RENDER, PF_SmartRenderExtra for
// PF_Cmd_SMART_RENDER, PF_ArbParamsExtra for PF_Cmd_ARBITRARY_CALLBACK, PF_UserChangedParamExtra
// for PF_Cmd_USER_CHANGED_PARAM).
typedef PF_Err (*PF_FilterProc)(PF_Cmd cmd, PF_InData *in_data, PF_OutData *out_data,
                                PF_ParamList params, PF_LayerDef *output, void *extra);

/* ---- SmartFX ---- */
typedef A_long PF_Field;
enum { PF_Field_FRAME = 0, PF_Field_UPPER, PF_Field_LOWER };
typedef A_long PF_ChannelMask;
// One bit per channel; PF_ChannelMask_ARGB is 1 | 2 | 4 | 8 = 15.
enum { PF_ChannelMask_ALPHA = 1, PF_ChannelMask_RED = 2, PF_ChannelMask_GREEN = 4, PF_ChannelMask_BLUE = 8, PF_ChannelMask_ARGB = 15 };
typedef A_long PF_GPU_Framework;
enum { PF_GPU_Framework_NONE = 0 };
typedef short PF_RenderOutputFlags;
enum { PF_RenderOutputFlag_RETURNS_EXTRA_PIXELS = 1, PF_RenderOutputFlag_GPU_RENDER_POSSIBLE = 2 };

// The rect (16 bytes), field and channel_mask (8), the one-byte flag with 3 unused bytes (4) and
// four reserved longs (16) make the asserted 44 bytes.
typedef struct {
    PF_LRect rect;
    PF_Field field;
    PF_ChannelMask channel_mask;
    PF_Boolean preserve_rgb_of_zero_alpha;
    char unused[3];
    A_long reserved[4];
} PF_RenderRequest;
// The short bitdepth ends at 46, so gpu_data is aligned to 48; what_gpu and device_index end at
// 64, as asserted.
typedef struct {
    PF_RenderRequest output_request;
    short bitdepth;
    const void *gpu_data;
    PF_GPU_Framework what_gpu;
    A_u_long device_index;
} PF_PreRenderInput;
typedef void (*PF_DeletePreRenderDataFunc)(void *pre_render_data);
// Two rects (32), two booleans and a short flags (4), then pre_render_data aligned to 40 and the
// delete function at 48: 56 bytes. The delete function receives pre_render_data when that data is
// no longer needed.
typedef struct {
    PF_LRect result_rect;
    PF_LRect max_result_rect;
    PF_Boolean solid;
    PF_Boolean reserved;
    PF_RenderOutputFlags flags;
    void *pre_render_data;
    PF_DeletePreRenderDataFunc delete_pre_render_data_func;
} PF_PreRenderOutput;
// Two rects and par (40 bytes), solid with 3 reserved bytes (44), the reference sizes (52) and six
// reserved longs: 76 bytes, with no pointer to force padding.
typedef struct {
    PF_LRect result_rect;
    PF_LRect max_result_rect;
    PF_RationalScale par;
    PF_Boolean solid;
    PF_Boolean reservedB[3];
    A_long ref_width;
    A_long ref_height;
    A_long reserved[6];
} PF_CheckoutResult;
typedef struct {
    // checkout_idL names this checkout; the same id is what checkout_layer_pixels and
    // checkin_layer_pixels take at render time.
    PF_Err (*checkout_layer)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long checkout_idL,
                             const PF_RenderRequest *req, A_long what_time, A_long time_step,
                             A_u_long time_scale, PF_CheckoutResult *checkout_result);
    PF_Err (*GuidMixInPtr)(PF_ProgPtr effect_ref, A_u_long buf_sizeLu, const void *buf);
} PF_PreRenderCallbacks;
typedef struct {
    PF_PreRenderInput *input;
    PF_PreRenderOutput *output;
    PF_PreRenderCallbacks *cb;
} PF_PreRenderExtra;
// Like PF_PreRenderInput but with pre_render_data (the pointer PF_PreRenderOutput returned) at 48,
// which moves gpu_data to 56 and the end to 72 bytes.
typedef struct {
    PF_RenderRequest output_request;
    short bitdepth;
    void *pre_render_data;
    const void *gpu_data;
    PF_GPU_Framework what_gpu;
    A_u_long device_index;
} PF_SmartRenderInput;
typedef struct {
    // Pixels checked out by id are given back with checkin_layer_pixels under the same id.
    PF_Err (*checkout_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_idL, PF_EffectWorld **pixels);
    PF_Err (*checkin_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_idL);
    PF_Err (*checkout_output)(PF_ProgPtr effect_ref, PF_EffectWorld **output);
} PF_SmartRenderCallbacks;
typedef struct {
    PF_SmartRenderInput *input;
    PF_SmartRenderCallbacks *cb;
} PF_SmartRenderExtra;

/* ---- arbitrary data ---- */
typedef A_long PF_FunctionSelector;
// Selectors 0 to 10; which_function in PF_ArbParamsExtra holds one, and it picks the union member
// that is live.
enum {
    PF_Arbitrary_NEW_FUNC = 0,
    PF_Arbitrary_DISPOSE_FUNC,
    PF_Arbitrary_COPY_FUNC,
    PF_Arbitrary_FLAT_SIZE_FUNC,
    PF_Arbitrary_FLATTEN_FUNC,
    PF_Arbitrary_UNFLATTEN_FUNC,
    PF_Arbitrary_INTERP_FUNC,
    PF_Arbitrary_COMPARE_FUNC,
    PF_Arbitrary_PRINT_SIZE_FUNC,
    PF_Arbitrary_PRINT_FUNC,
    PF_Arbitrary_SCAN_FUNC
};
typedef A_long PF_ArbCompareResult;
enum { PF_ArbCompare_EQUAL = 0, PF_ArbCompare_LESS, PF_ArbCompare_MORE, PF_ArbCompare_NOT_EQUAL };
typedef A_long PF_ArbPrintFlags;
enum { PF_ArbPrint_NONE = 0, PF_ArbPrint_ABBREVIATED = 1 };

// which_function, id and padding take 8 bytes; the largest union members (interp and print, five
// 8-byte slots each) take 40, so the whole is the asserted 48.
typedef struct {
    PF_FunctionSelector which_function;
    A_short id;
    A_short padding;
    union {
        struct { void *refconPV; PF_ArbitraryH *arbPH; } new_func_params;
        struct { void *refconPV; PF_ArbitraryH arbH; } dispose_func_params;
        struct { void *refconPV; PF_ArbitraryH src_arbH; PF_ArbitraryH *dst_arbPH; } copy_func_params;
        struct { void *refconPV; PF_ArbitraryH arbH; A_u_long *flat_data_sizePLu; } flat_size_func_params;
        struct { void *refconPV; PF_ArbitraryH arbH; A_u_long buf_sizeLu; void *flat_dataPV; } flatten_func_params;
        struct { void *refconPV; A_u_long buf_sizeLu; const void *flat_dataPV; PF_ArbitraryH *arbPH; } unflatten_func_params;
        struct { void *refconPV; PF_ArbitraryH left_arbH; PF_ArbitraryH right_arbH; PF_FpLong tF; PF_ArbitraryH *interpPH; } interp_func_params;
        struct { void *refconPV; PF_ArbitraryH a_arbH; PF_ArbitraryH b_arbH; PF_ArbCompareResult *compareP; } compare_func_params;
        struct { void *refconPV; PF_ArbitraryH arbH; A_u_long *print_sizePLu; } print_size_func_params;
        struct { void *refconPV; PF_ArbPrintFlags print_flags; PF_ArbitraryH arbH; A_u_long print_sizeLu; A_char *print_bufferPC; } print_func_params;
        struct { void *refconPV; const A_char *bufPC; A_u_long bytes_to_scanLu; PF_ArbitraryH *arbPH; } scan_func_params;
    } u;
} PF_ArbParamsExtra;

// The index of the parameter the user changed.
typedef struct { PF_ParamIndex param_index; } PF_UserChangedParamExtra;

/* ---- basic suite ---- */
struct SPBasicSuite {
    SPErr (*AcquireSuite)(const char *name, int32_t version, const void **suite);
    SPErr (*ReleaseSuite)(const char *name, int32_t version);
    SPBoolean (*IsEqual)(const char *token1, const char *token2);
    SPErr (*AllocateBlock)(size_t size, void **block);
    SPErr (*FreeBlock)(void *block);
    SPErr (*ReallocateBlock)(void *block, size_t newSize, void **newblock);
    SPErr (*Undefined)(void);
};
#define kSPBasicSuite "SP Basic Suite"
#define kSPBasicSuiteVersion 4

/* ---- AEGP types ---- */
typedef A_long AEGP_PluginID;
typedef struct _AEGP_GlobalRefcon *AEGP_GlobalRefcon;
typedef struct _AEGP_Layer **AEGP_LayerH;
typedef struct _AEGP_Comp **AEGP_CompH;
typedef struct _AEGP_Item **AEGP_ItemH;
typedef struct _AEGP_Effect **AEGP_EffectRefH;
typedef struct _AEGPp_Stream **AEGP_StreamRefH;
typedef A_u_long AEGP_MemSize;
typedef A_long AEGP_MemFlag;
// Flags for AEGP_NewMemHandle; CLEAR and QUIET are separate bits and can be combined.
enum { AEGP_MemFlag_NONE = 0, AEGP_MemFlag_CLEAR = 1, AEGP_MemFlag_QUIET = 2 };
typedef A_u_long AEGP_GetPathTypes;
enum { AEGP_GetPathTypes_PLUGIN = 0, AEGP_GetPathTypes_USER_PLUGIN, AEGP_GetPathTypes_ALLUSER_PLUGIN, AEGP_GetPathTypes_APP };
typedef struct { A_long reservedAL[12]; } AEGP_ErrReportState;
typedef struct { A_FpLong alphaF, redF, greenF, blueF; } AEGP_ColorVal;
typedef A_short AEGP_LTimeMode;
enum { AEGP_LTimeMode_LayerTime = 0, AEGP_LTimeMode_CompTime = 1 };
typedef A_long AEGP_StreamType;
typedef struct { A_FpLong x, y; } AEGP_TwoDVal;
typedef struct { A_FpLong x, y, z; } AEGP_ThreeDVal;
// Which member holds the value depends on the stream's type; the largest, four_d, makes the union
// 32 bytes, so AEGP_StreamValue2 is 8 + 32 = 40, as asserted.
typedef union {
    A_FpLong four_d[4];
    AEGP_ThreeDVal three_d;
    AEGP_TwoDVal two_d;
    A_FpLong one_d;
    AEGP_ColorVal color;
    A_Handle arbH;
    void *markerP;
    A_long layer_id;
    A_long mask_id;
    void *mask;
    void *text_documentH;
} AEGP_StreamVal2;
typedef struct { AEGP_StreamRefH streamH; AEGP_StreamVal2 val; } AEGP_StreamValue2;


/* "AEGP Utility Suite": version 13 (v6) and the older layouts 7 (v3) and 11 (v5). */
#define kAEGPUtilitySuite "AEGP Utility Suite"
// The number passed to AcquireSuite is not the layout's name: layout 3 is version 7, layout 5 is
// 11 and layout 6 is 13.
#define kAEGPUtilitySuiteVersion3 7
#define kAEGPUtilitySuiteVersion5 11
#define kAEGPUtilitySuiteVersion6 13
// The ten leading functions put AEGP_RegisterWithAEGP in slot 9, 18 placeholder slots reach
// AEGP_ExecuteScript at 28, and AEGP_GetPluginPaths falls at 32, all asserted.
typedef struct {
    A_Err (*AEGP_ReportInfo)(AEGP_PluginID, const A_char *);
    A_Err (*AEGP_ReportInfoUnicode)(AEGP_PluginID, const A_UTF16Char *);
    A_Err (*AEGP_GetDriverPluginInitFuncVersion)(A_short *, A_short *);
    A_Err (*AEGP_GetDriverImplementationVersion)(A_short *, A_short *);
    A_Err (*AEGP_StartQuietErrors)(AEGP_ErrReportState *);
    A_Err (*AEGP_EndQuietErrors)(A_Boolean, AEGP_ErrReportState *);
    A_Err (*AEGP_GetLastErrorMessage)(A_long, A_char *, A_Err *);
    A_Err (*AEGP_StartUndoGroup)(const A_char *undo_nameZ);
    A_Err (*AEGP_EndUndoGroup)(void);
    A_Err (*AEGP_RegisterWithAEGP)(AEGP_GlobalRefcon, const A_char *, AEGP_PluginID *);
    void *palette_and_misc[18]; /* AEGP_GetMainHWND .. AEGP_IsScriptingAvailable */
    // The result and error text come back as memory handles, read by locking them through the
    // memory suite.
    A_Err (*AEGP_ExecuteScript)(AEGP_PluginID inPlugin_id, const A_char *inScriptZ,
                                const A_Boolean platform_encodingB, AEGP_MemHandle *outResultPH0,
                                AEGP_MemHandle *outErrorStringPH0);
    A_Err (*AEGP_HostIsActivated)(A_Boolean *);
    A_Err (*AEGP_GetPluginPlatformRef)(AEGP_PluginID, void **);
    A_Err (*AEGP_UpdateFontList)(void);
    // The path comes back in a memory handle the caller then reads through the memory suite.
    A_Err (*AEGP_GetPluginPaths)(AEGP_PluginID aegp_plugin_id, AEGP_GetPathTypes path_type,
                                 AEGP_MemHandle *unicode_pathPH);
} AEGP_UtilitySuite6;
// Without AEGP_ReportInfoUnicode every later slot moves up one: AEGP_StartUndoGroup is slot 6 here
// (asserted), so calling through the version 6 layout on this suite would reach a different
// function.
typedef struct {
    A_Err (*AEGP_ReportInfo)(AEGP_PluginID, const A_char *);
    A_Err (*AEGP_GetDriverPluginInitFuncVersion)(A_short *, A_short *);
    A_Err (*AEGP_GetDriverImplementationVersion)(A_short *, A_short *);
    A_Err (*AEGP_StartQuietErrors)(AEGP_ErrReportState *);
    A_Err (*AEGP_EndQuietErrors)(A_Boolean, AEGP_ErrReportState *);
    A_Err (*AEGP_GetLastErrorMessage)(A_long, A_char *, A_Err *);
    A_Err (*AEGP_StartUndoGroup)(const A_char *undo_nameZ);
    A_Err (*AEGP_EndUndoGroup)(void);
    A_Err (*AEGP_RegisterWithAEGP)(AEGP_GlobalRefcon, const A_char *, AEGP_PluginID *);
    void *rest[22];
} AEGP_UtilitySuite5;
// Also without AEGP_GetLastErrorMessage, so AEGP_RegisterWithAEGP is slot 7 here against 9 in
// version 6, as asserted.
typedef struct {
    A_Err (*AEGP_ReportInfo)(AEGP_PluginID, const A_char *);
    A_Err (*AEGP_GetDriverPluginInitFuncVersion)(A_short *, A_short *);
    A_Err (*AEGP_GetDriverImplementationVersion)(A_short *, A_short *);
    A_Err (*AEGP_StartQuietErrors)(AEGP_ErrReportState *);
    A_Err (*AEGP_EndQuietErrors)(A_Boolean, AEGP_ErrReportState *);
    A_Err (*AEGP_StartUndoGroup)(const A_char *undo_nameZ);
    A_Err (*AEGP_EndUndoGroup)(void);
    A_Err (*AEGP_RegisterWithAEGP)(AEGP_GlobalRefcon global_refcon, const A_char *plugin_nameZ,
                                   AEGP_PluginID *plugin_id);
    void *rest[17];
} AEGP_UtilitySuite3;

#define kAEGPMemorySuite "AEGP Memory Suite"
#define kAEGPMemorySuiteVersion1 1
// A handle made by AEGP_NewMemHandle is locked for a pointer (written through ptr_to_ptr),
// unlocked, and given back with AEGP_FreeMemHandle.
typedef struct {
    A_Err (*AEGP_NewMemHandle)(AEGP_PluginID plugin_id, const A_char *whatZ, AEGP_MemSize size,
                               AEGP_MemFlag flags, AEGP_MemHandle *memPH);
    A_Err (*AEGP_FreeMemHandle)(AEGP_MemHandle memH);
    A_Err (*AEGP_LockMemHandle)(AEGP_MemHandle memH, void **ptr_to_ptr);
    A_Err (*AEGP_UnlockMemHandle)(AEGP_MemHandle memH);
    A_Err (*AEGP_GetMemHandleSize)(AEGP_MemHandle memH, AEGP_MemSize *sizeP);
    A_Err (*AEGP_ResizeMemHandle)(const A_char *whatZ, AEGP_MemSize new_size, AEGP_MemHandle memH);
    A_Err (*AEGP_SetMemReportingOn)(A_Boolean turn_OnB);
    A_Err (*AEGP_GetMemStats)(AEGP_PluginID plugin_id, A_long *countPL, A_long *sizePL);
} AEGP_MemorySuite1;

#define kAEGPPFInterfaceSuite "AEGP PF Interface Suite"
#define kAEGPPFInterfaceSuiteVersion1 1
typedef struct {
    A_Err (*AEGP_GetEffectLayer)(PF_ProgPtr effect_pp_ref, AEGP_LayerH *layerPH);
    // The effect reference made here is released with AEGP_DisposeEffect from the effect suite.
    A_Err (*AEGP_GetNewEffectForEffect)(AEGP_PluginID aegp_plugin_id, PF_ProgPtr effect_pp_ref,
                                        AEGP_EffectRefH *effect_refPH);
    A_Err (*AEGP_ConvertEffectToCompTime)(PF_ProgPtr, A_long, A_u_long, A_Time *);
    A_Err (*AEGP_GetEffectCamera)(PF_ProgPtr, const A_Time *, AEGP_LayerH *);
    A_Err (*AEGP_GetEffectCameraMatrix)(PF_ProgPtr, const A_Time *, A_Matrix4 *, A_FpLong *,
                                        A_short *, A_short *);
} AEGP_PFInterfaceSuite1;

#define kAEGPLayerSuite "AEGP Layer Suite"
#define kAEGPLayerSuiteVersion8 14
// Only leading slots are declared; their order alone fixes each function's offset.
typedef struct {
    A_Err (*AEGP_GetCompNumLayers)(AEGP_CompH, A_long *);
    A_Err (*AEGP_GetCompLayerByIndex)(AEGP_CompH, A_long, AEGP_LayerH *);
    A_Err (*AEGP_GetActiveLayer)(AEGP_LayerH *);
    A_Err (*AEGP_GetLayerIndex)(AEGP_LayerH, A_long *);
    A_Err (*AEGP_GetLayerSourceItem)(AEGP_LayerH, AEGP_ItemH *);
    A_Err (*AEGP_GetLayerSourceItemID)(AEGP_LayerH, A_long *);
    A_Err (*AEGP_GetLayerParentComp)(AEGP_LayerH layerH, AEGP_CompH *compPH);
} AEGP_LayerSuite8;

#define kAEGPCompSuite "AEGP Comp Suite"
#define kAEGPCompSuiteVersion11 25
typedef struct {
    // Eleven placeholders put AEGP_GetCompFramerate at 11 * 8, as asserted.
    void *before_framerate[11]; /* AEGP_GetCompFromItem .. AEGP_SetShowBlendModes */
    A_Err (*AEGP_GetCompFramerate)(AEGP_CompH compH, A_FpLong *fpsPF);
} AEGP_CompSuite11;

#define kAEGPEffectSuite "AEGP Effect Suite"
#define kAEGPEffectSuiteVersion3 3
typedef struct {
    // Eight placeholders put AEGP_DisposeEffect at 8 * 8, as asserted.
    void *before_dispose[8]; /* AEGP_GetLayerNumEffects .. AEGP_EffectCallGeneric */
    A_Err (*AEGP_DisposeEffect)(AEGP_EffectRefH effect_refH);
} AEGP_EffectSuite3;

#define kAEGPStreamSuite "AEGP Stream Suite"
#define kAEGPStreamSuiteVersion4 9
// Slots: AEGP_GetNewEffectStreamByIndex 5, the mask stream 6, AEGP_DisposeStream 7, five queries,
// AEGP_GetNewStreamValue 13, AEGP_DisposeStreamValue 14, AEGP_SetStreamValue 15. A stream made by
// the "GetNew" call is released with AEGP_DisposeStream, and a value it fills with
// AEGP_DisposeStreamValue.
typedef struct {
    void *before_effect_stream[5]; /* AEGP_IsStreamLegal .. AEGP_GetEffectNumParamStreams */
    A_Err (*AEGP_GetNewEffectStreamByIndex)(AEGP_PluginID aegp_plugin_id, AEGP_EffectRefH effect_refH,
                                            PF_ParamIndex param_index, AEGP_StreamRefH *streamPH);
    void *AEGP_GetNewMaskStream;
    A_Err (*AEGP_DisposeStream)(AEGP_StreamRefH streamH);
    void *stream_queries[5]; /* AEGP_GetStreamName .. AEGP_GetStreamType */
    A_Err (*AEGP_GetNewStreamValue)(AEGP_PluginID aegp_plugin_id, AEGP_StreamRefH streamH,
                                    AEGP_LTimeMode time_mode, const A_Time *timePT,
                                    A_Boolean pre_expressionB, AEGP_StreamValue2 *valueP);
    A_Err (*AEGP_DisposeStreamValue)(AEGP_StreamValue2 *valueP);
    A_Err (*AEGP_SetStreamValue)(AEGP_PluginID aegp_plugin_id, AEGP_StreamRefH streamH,
                                 AEGP_StreamValue2 *valueP);
} AEGP_StreamSuite4;

/* Not in the host fact sheet; names, values and slots as the SDK documents them. */
#define kAEGPDynamicStreamSuite "AEGP Dynamic Stream Suite"
// The layout is called 4 but AcquireSuite must be given 5.
#define kAEGPDynamicStreamSuiteVersion4 5 /* the suite's fourth layout carries version number 5 */
typedef A_long AEGP_DynStreamFlags;
enum {
    // Bits of a stream's dynamic flags; AEGP_SetDynamicStreamFlag takes one of them per call, with
    // setB choosing set or clear.
    AEGP_DynStreamFlag_ACTIVE_EYEBALL = 1L << 0,
    AEGP_DynStreamFlag_HIDDEN = 1L << 1,
    AEGP_DynStreamFlag_DISABLED = 1L << 4,
    AEGP_DynStreamFlag_ELIDED = 1L << 5,
    AEGP_DynStreamFlag_SHOWN_WHEN_EMPTY = 1L << 10
};
typedef struct {
    // Five placeholders put AEGP_GetDynamicStreamFlags at slot 5 and AEGP_SetDynamicStreamFlag at
    // 6, as asserted.
    void *before_flags[5]; /* AEGP_GetNewStreamRefForLayer .. AEGP_GetNumStreamsInGroup */
    A_Err (*AEGP_GetDynamicStreamFlags)(AEGP_StreamRefH streamH, AEGP_DynStreamFlags *stream_flagsP);
    A_Err (*AEGP_SetDynamicStreamFlag)(AEGP_StreamRefH streamH, AEGP_DynStreamFlags one_flag, A_Boolean undoableB,
                                       A_Boolean setB);
} AEGP_DynamicStreamSuite4;

#define kPFANSISuite "PF ANSI Suite"
#define kPFANSISuiteVersion1 1
// The same first 19 slots as PF_ANSICallbacks, without its trailing ansi_procs.
typedef struct {
    void *math1[15];
    int (*sprintf)(A_char *, const A_char *, ...);
    A_char *(*strcpy)(A_char *, const A_char *);
    void *math2[2];
} PF_ANSICallbacksSuite1;

#define kPFHandleSuite "PF Handle Suite"
#define kPFHandleSuiteVersion1 2
// The same six handle functions as in PF_UtilCallbacks, with 64-bit A_HandleSize sizes.
typedef struct {
    PF_Handle (*host_new_handle)(A_HandleSize size);
    void *(*host_lock_handle)(PF_Handle pf_handle);
    void (*host_unlock_handle)(PF_Handle pf_handle);
    void (*host_dispose_handle)(PF_Handle pf_handle);
    A_HandleSize (*host_get_handle_size)(PF_Handle pf_handle);
    PF_Err (*host_resize_handle)(A_HandleSize new_sizeL, PF_Handle *handlePH);
} PF_HandleSuite1;

#define kPFParamUtilsSuite "PF Param Utils Suite"
#define kPFParamUtilsSuiteVersion3 3
typedef struct {
    PF_Err (*PF_UpdateParamUI)(PF_ProgPtr effect_ref, PF_ParamIndex param_index, const PF_ParamDef *defP);
    void *rest[8];
} PF_ParamUtilsSuite3;

#define kPFEffectUISuite "PF Effect UI Suite"
#define kPFEffectUISuiteVersion1 1
typedef struct {
    PF_Err (*PF_SetOptionsButtonName)(PF_ProgPtr effect_ref, const A_char *nameZ);
} PF_EffectUISuite1;

/* "PF AE App Suite" v6 (AE 13.1): only PF_IsRenderEngine is used; it answers
   true in the command-line renderer, with no user interface and in watch-folder mode. */
#define kPFAppSuite "PF AE App Suite"
// The layout is called 6, but AcquireSuite is given version 1.
#define kPFAppSuiteVersion6 1
// Six placeholders, PF_IsRenderEngine in slot 6 and eight more: 15 slots, 120 bytes, both
// asserted.
typedef struct {
    void *colors_language_info[6]; /* PF_AppGetBgColor .. PF_SetCursor */
    PF_Err (*PF_IsRenderEngine)(PF_Boolean *render_enginePB);
    void *rest[8];                 /* PF_AppColorPickerDialog .. PF_DisposeAppProgressDialog */
} PFAppSuite6;

// Only the name and version are given; no layout for it is declared here.
#define kPFEffectSequenceDataSuite "PF Effect Sequence Data Suite"
#define kPFEffectSequenceDataSuiteVersion1 1

} // extern "C"

/* Layout checks against the host's Windows x64 structures. */
static_assert(sizeof(PF_InteractCallbacks) == 176, "PF_InteractCallbacks");
// Each size and offset below is the sum worked out at its struct: pointers are 8 bytes on Windows
// x64, so a change to a field or placeholder count makes the build fail here instead of calling
// the wrong host function.
static_assert(sizeof(PF_ANSICallbacks) == 160, "PF_ANSICallbacks");
static_assert(sizeof(PF_UtilCallbacks) == 552, "PF_UtilCallbacks");
static_assert(offsetof(PF_UtilCallbacks, host_new_handle) == 160, "host_new_handle");
static_assert(offsetof(PF_UtilCallbacks, ansi) == 208, "ansi");
static_assert(offsetof(PF_UtilCallbacks, host_resize_handle) == 464, "host_resize_handle");
static_assert(sizeof(PF_InData) == 408, "PF_InData");
static_assert(offsetof(PF_InData, appl_id) == 204, "appl_id");
static_assert(offsetof(PF_InData, global_data) == 312, "global_data");
static_assert(offsetof(PF_InData, pica_basicP) == 384, "pica_basicP");
static_assert(sizeof(PF_OutData) == 408, "PF_OutData");
static_assert(offsetof(PF_OutData, return_msg) == 100, "return_msg");
static_assert(offsetof(PF_OutData, out_flags2) == 400, "out_flags2");
static_assert(sizeof(PF_LayerDef) == 120, "PF_LayerDef");
static_assert(offsetof(PF_LayerDef, origin_x) == 104, "origin_x");
static_assert(sizeof(PF_ParamDef) == 176, "PF_ParamDef");
static_assert(offsetof(PF_ParamDef, u) == 56, "PF_ParamDef.u");
static_assert(sizeof(PF_FloatSliderDef) == 88, "PF_FloatSliderDef");
static_assert(sizeof(PF_PointDef) == 20, "PF_PointDef");
static_assert(sizeof(PF_Point3DDef) == 64, "PF_Point3DDef");
static_assert(sizeof(PF_ArbitraryDef) == 32, "PF_ArbitraryDef");
static_assert(sizeof(PF_RenderRequest) == 44, "PF_RenderRequest");
static_assert(sizeof(PF_PreRenderInput) == 64, "PF_PreRenderInput");
static_assert(sizeof(PF_PreRenderOutput) == 56, "PF_PreRenderOutput");
static_assert(sizeof(PF_CheckoutResult) == 76, "PF_CheckoutResult");
static_assert(sizeof(PF_SmartRenderInput) == 72, "PF_SmartRenderInput");
static_assert(sizeof(PF_ArbParamsExtra) == 48, "PF_ArbParamsExtra");
static_assert(sizeof(SPBasicSuite) == 56, "SPBasicSuite");
// For the suites, slot n sits at n * 8; the asserts pin the slots the code calls and the
// placeholders before them.
static_assert(offsetof(AEGP_UtilitySuite6, AEGP_RegisterWithAEGP) == 9 * 8, "RegisterWithAEGP v6");
static_assert(offsetof(AEGP_UtilitySuite6, AEGP_ExecuteScript) == 28 * 8, "ExecuteScript v6");
static_assert(offsetof(AEGP_UtilitySuite6, AEGP_GetPluginPaths) == 32 * 8, "GetPluginPaths v6");
static_assert(offsetof(AEGP_UtilitySuite5, AEGP_StartUndoGroup) == 6 * 8, "StartUndoGroup v5");
static_assert(offsetof(AEGP_UtilitySuite3, AEGP_RegisterWithAEGP) == 7 * 8, "RegisterWithAEGP v3");
static_assert(offsetof(AEGP_CompSuite11, AEGP_GetCompFramerate) == 11 * 8, "GetCompFramerate");
static_assert(offsetof(AEGP_EffectSuite3, AEGP_DisposeEffect) == 8 * 8, "DisposeEffect");
static_assert(offsetof(AEGP_StreamSuite4, AEGP_DisposeStream) == 7 * 8, "DisposeStream");
static_assert(offsetof(AEGP_StreamSuite4, AEGP_SetStreamValue) == 15 * 8, "SetStreamValue");
static_assert(sizeof(AEGP_StreamValue2) == 40, "AEGP_StreamValue2");
static_assert(offsetof(PFAppSuite6, PF_IsRenderEngine) == 6 * 8, "PF_IsRenderEngine");
static_assert(sizeof(PFAppSuite6) == 15 * 8, "PFAppSuite6");
static_assert(offsetof(AEGP_DynamicStreamSuite4, AEGP_SetDynamicStreamFlag) == 6 * 8, "SetDynamicStreamFlag");

#endif // QV_USE_REAL_AE_SDK
