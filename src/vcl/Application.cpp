/*
 * Holds the one application pointer and builds the standard error report, shown as a message box
 * with the title as caption and a stop icon.
 */
#include "vcl/Application.h"

#include "vcl/MessageBox.h"

namespace vcl {

TApplication* Application = nullptr;

std::string ErrorReportText(const std::string& message) {
    // The last byte is compared as unsigned, so "Done" becomes "Done." while "Done!" stays as it
    // is, because '!' sorts before '.'.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

void TApplication::ShowException(const std::exception& error) {
    MessageBox(ErrorReportText(error.what()), Title, TMsgIcon::Stop);
}

void TApplication::ShowUnknownException() { MessageBox("Unknown error.", Title, TMsgIcon::Stop); }

}  // namespace vcl
