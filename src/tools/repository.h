#pragma once

#include <functional>
#include <string>

namespace orvane {

// readnode refills the repository tree; it returns false when the access file could not be read.
bool createitem(const std::string& name, const std::function<bool()>& readnode);
void deleteitem(const std::string& name, const std::function<bool()>& readnode);

// "svn://" + this machine's host name + "/" + item.
std::string checkoutaddress(const std::string& item);

}  // namespace orvane
