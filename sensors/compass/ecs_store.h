// The calibration store "/data/misc/sensors/ecs_nvm": the library's 26-byte
// block, the reload flag and a reserved byte.
#ifndef ECS_STORE_H
#define ECS_STORE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ECS_NVM_FILE_SIZE 28
#define ECS_NVM_RELOAD 26

extern const uint8_t ecs_nvm_default_image[ECS_NVM_FILE_SIZE];

int ecs_compass_open(void);
int ecs_compass_close(void);
int ecs_compass_get_reload_flag(void);
int ecs_compass_clear_reload_flag(void);
int rsk_h6_nvm_load(void);
int ecs_nvm_sync(void);
int ecs_nvm_reset_defaults(void);
uint16_t rsk_h6_nvm_read(uint32_t pos);
int rsk_h6_nvm_write(uint32_t pos, uint32_t value);

#ifdef __cplusplus
}
#endif

#endif
