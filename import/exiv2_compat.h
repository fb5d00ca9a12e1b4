#pragma once
// exiv2 as this program uses it, for 0.27 and 0.28 alike: include this instead of
// <exiv2/exiv2.hpp>. 0.27 hands out images and I/O objects in std::auto_ptr, 0.28 in
// std::unique_ptr; these functions give std::unique_ptr for both, so no caller ever
// names the deprecated type. 0.28 also dropped AnyError: catch Exiv2::Error, the
// class both versions throw.
#include <cstddef>
#include <memory>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace exiv2compat {

using ImagePtr = std::unique_ptr<Exiv2::Image>;

// The image that `io` holds, or null when exiv2 knows no such image type. Throws
// Exiv2::Error when `io` cannot be opened.
inline ImagePtr open(std::unique_ptr<Exiv2::BasicIo> io)
{
#if EXIV2_TEST_VERSION(0, 28, 0)
    return Exiv2::ImageFactory::open(std::move(io));
#else
    return ImagePtr(Exiv2::ImageFactory::open(Exiv2::BasicIo::AutoPtr(io.release())).release());
#endif
}

// The image in a buffer, which exiv2 copies.
inline ImagePtr open(const Exiv2::byte* data, std::size_t size)
{
#if EXIV2_TEST_VERSION(0, 28, 0)
    return Exiv2::ImageFactory::open(data, size);
#else
    return ImagePtr(Exiv2::ImageFactory::open(data, static_cast<long>(size)).release());
#endif
}

}  // namespace exiv2compat
#pragma GCC diagnostic pop
