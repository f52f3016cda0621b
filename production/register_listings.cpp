/*
 * Keeps one set of listing callbacks, created on the first call.
 */
#include "production/register_listings.h"

tRegisterListings& RegisterListings() {
    static tRegisterListings listings;
    return listings;
}
