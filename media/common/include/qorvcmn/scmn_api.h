/* Export and linkage markers of the media common library. */
#ifndef QORVCMN_SCMN_API_H
#define QORVCMN_SCMN_API_H

#if defined(__GNUC__)
#define SCMN_API __attribute__((visibility("default")))
#else
#define SCMN_API
#endif

#ifdef __cplusplus
#define SCMN_BEGIN_DECLS extern "C" {
#define SCMN_END_DECLS }
#else
#define SCMN_BEGIN_DECLS
#define SCMN_END_DECLS
#endif

#endif
