// The text a command leaves for the host in return_msg.
#pragma once

#include "sdk/ae_sdk.h"

#include <cstring>
#include <string>

namespace qv {

// Copies `text` into the return message, cut at a character boundary.
inline void setReturnMessage(PF_OutData *out_data, const std::string &text)
{
    std::size_t size = text.size();
    if (size > PF_MAX_EFFECT_MSG_LEN) {
        size = PF_MAX_EFFECT_MSG_LEN;
        while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
            --size;
    }
    std::memcpy(out_data->return_msg, text.data(), size);
    out_data->return_msg[size] = '\0';
}

} // namespace qv
