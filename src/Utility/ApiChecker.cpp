/*
 * Gives failed checks one way out: the error is logged first and thrown afterwards, so the log
 * keeps a trace even where a caller swallows the exception.
 */
#include "src/Utility/ApiChecker.h"

#include "src/data/Logging/DuskwingLogger.h"

#include <stdexcept>

namespace orvale {

namespace apichecker_detail {

const char* const kAllocFailedText = "Expected resource not created or set properly";

void Fail(const char* text, const char* function, int line)
{
    // The same object is logged and thrown.
    const std::logic_error error(text);
    DuskwingLogger::instance()->logStdEx(error, "../../src/Utility/ApiChecker", function, line);
    throw error;
}

} // namespace apichecker_detail

void CheckTextEmpty(const QString& text)
{
    if (text.isEmpty())
        apichecker_detail::Fail("Expected string variable was empty", "CheckTextEmpty", __LINE__);
}

} // namespace orvale
