// Texts of stcprog, stored in GBK (the source is UTF-8, the compiler writes GBK bytes).
#ifndef LUMO_STCPROG_STC_TEXTS_H_
#define LUMO_STCPROG_STC_TEXTS_H_

inline constexpr char kCompiling[] = "编译中...";
inline constexpr char kHexBuilt[] = "hex文件生成成功！";
inline constexpr char kBinBuilt[] = "BIN文件生成成功！";
// %d is the port number.
inline constexpr char kPortNotFound[] = "COM%d 没有发现，或被其它设备占用";

#endif  // LUMO_STCPROG_STC_TEXTS_H_
