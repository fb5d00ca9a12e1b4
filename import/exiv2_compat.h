#pragma once
// exiv2 as this program uses it, for 0.27 and 0.28 alike: include this instead of
// <exiv2/exiv2.hpp>. 0.28 replaced the std::auto_ptr handles by std::unique_ptr and
// AnyError by Error; the names below are the ones of the version built against.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace exiv2compat {

#if EXIV2_TEST_VERSION(0, 28, 0)
using ImagePtr = Exiv2::Image::UniquePtr;
using IoPtr = Exiv2::BasicIo::UniquePtr;
#else
// std::auto_ptr, deprecated since C++11; its warnings are exiv2's, not ours.
using ImagePtr = Exiv2::Image::AutoPtr;
using IoPtr = Exiv2::BasicIo::AutoPtr;
#endif

// Both versions throw this for every failure of their own (0.27: AnyError's child).
using Error = Exiv2::Error;

}  // namespace exiv2compat
#pragma GCC diagnostic pop
