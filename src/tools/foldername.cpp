/*
 * Maps the fault that checkfoldername() found to a Chinese message; the OtherCase text ends in a
 * line break and does not contain `ondisk` itself.
 */
#include "tools/foldername.h"

namespace orvane {

std::string foldernamereason(const FolderNameCheck& check) {
    switch (check.fault) {
        case FolderNameFault::None:
            break;
        case FolderNameFault::TrailingDotOrSpace:
            return "名称以点或空格结尾，Windows 会去掉它们，这个名称指向另一个文件夹。";
        case FolderNameFault::ReservedName:
            return "这个名称是 Windows 保留的设备名（CON、NUL、COM1 等），不能用作文件夹名。";
        case FolderNameFault::OtherCase:
            return "Windows 不区分大小写，这个名称指的是磁盘上的文件夹：\r\n";
    }
    return {};
}

}  // namespace orvane
