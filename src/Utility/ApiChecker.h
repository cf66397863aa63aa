#pragma once

#include <QString>

#include <memory>

namespace orvale {

namespace apichecker_detail {

// Builds the logic error with the text, logs it with this header's name, the
// function and the line, and throws it.
[[noreturn]] void Fail(const char* text, const char* function, int line);

extern const char* const kAllocFailedText;

} // namespace apichecker_detail

// The shared checks of the UI code. A failed check is a programming error: it logs
// and throws std::logic_error with a fixed text.

// Throws "Expected resource not created or set properly" when the pointer is null.
template <typename T>
void CheckAlloc(const T* pointer)
{
    if (pointer == nullptr)
        apichecker_detail::Fail(apichecker_detail::kAllocFailedText, "CheckAlloc", __LINE__);
}

template <typename T>
void CheckAlloc(const std::shared_ptr<T>& pointer)
{
    if (!pointer)
        apichecker_detail::Fail(apichecker_detail::kAllocFailedText, "CheckAlloc", __LINE__);
}

template <typename T, typename D>
void CheckAlloc(const std::unique_ptr<T, D>& pointer)
{
    if (!pointer)
        apichecker_detail::Fail(apichecker_detail::kAllocFailedText, "CheckAlloc", __LINE__);
}

// Throws "Expected string variable was empty" when the text is empty (or null).
void CheckTextEmpty(const QString& text);

} // namespace orvale
