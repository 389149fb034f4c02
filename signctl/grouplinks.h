#pragma once
// The links an operation on several signs runs on: a TCP connection per sign and operation,
// or, for the serial kind, the one port of the table's settings.
#include "common/link/serialtransport.h"
#include "common/publish/publisher.h"
#include "common/settings/transini.h"

#include <memory>

namespace signctl {

struct GroupLinks {
    publish::GroupPublisher::Links links;
    std::unique_ptr<signlink::SerialTransport> port;
};

GroupLinks groupLinksFor(const settings::TransSettings& s);

} // namespace signctl
