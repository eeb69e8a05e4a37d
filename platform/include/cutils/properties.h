// System properties of this handset build, kept as "name=value" lines in the
// file named by HANDSET_PROPS.
#ifndef HANDSET_CUTILS_PROPERTIES_H
#define HANDSET_CUTILS_PROPERTIES_H

#ifdef __cplusplus
extern "C" {
#endif

#define PROP_NAME_MAX 32
#define PROP_VALUE_MAX 92

// Copies the value of `key` (or `default_value`, or "") into `value`, which
// holds PROP_VALUE_MAX bytes; returns the length copied.
int property_get(const char *key, char *value, const char *default_value);
// Sets `key` to `value`; 0 on success, -1 on failure.
int property_set(const char *key, const char *value);

#ifdef __cplusplus
}
#endif

#endif
