// Message numbers of the work monitor windows (texts in the shipped Message.zls).
#pragma once

namespace workmessages {
constexpr int PathTooLong = 278;        // the chosen picture's path is longer than 255 bytes
constexpr int PictureUnreadable = 279;  // the chosen file is not a picture that can be read
}  // namespace workmessages
