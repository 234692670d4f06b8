// The kit library's first translation unit; the kit's modules join it.
namespace kit {}
