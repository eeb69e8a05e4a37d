// What the front end's list says of a media type handed to the dispatcher.
#ifndef STHMB_SRC_MEDIA_KIND_H
#define STHMB_SRC_MEDIA_KIND_H

enum sthmb_media_kind_t { STHMB_KIND_OTHER, STHMB_KIND_VIDEO, STHMB_KIND_PICTURE };

// Video or picture for the types the list names so; other for the rest.
sthmb_media_kind_t sthmb_media_kind(int type);

// The mode a video type's decoder is created in (0 for every other type).
int sthmb_decoder_mode(int type);

#endif
