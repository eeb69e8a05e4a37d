/*
 * Declares the log callback that the native Create method installs.
 */
#ifndef HWR_JNI_LOG_H
#define HWR_JNI_LOG_H

namespace hwr {

void KHWRLog(const char *line);

}  // namespace hwr

#endif
