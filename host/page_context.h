// The platform objects of the request being served, held once per thread.
//
// Creating a page object binds the thread's context from the call's object
// context; destroying one empties it. Two page objects alive on one thread
// share it: the later creation rebinds it, and destroying either empties it.
#ifndef ZELVO_HOST_PAGE_CONTEXT_H_
#define ZELVO_HOST_PAGE_CONTEXT_H_

#include <memory>

#include "platform/object_context.h"
#include "platform/request.h"
#include "platform/response.h"
#include "platform/server_object.h"

namespace zelvo {

struct PageContext {
  std::shared_ptr<ObjectContext> object_context;
  std::shared_ptr<Application> application;
  std::shared_ptr<Server> server;
  std::shared_ptr<Session> session;
  std::shared_ptr<Request> request;
  std::shared_ptr<Response> response;

  bool empty() const {
    return !object_context && !application && !server && !session && !request && !response;
  }
};

// This thread's context.
PageContext& ThreadPageContext();

// Takes the call's object context from the thread's provider, then each of
// "Application", "Server", "Session", "Request", "Response" from it, cast to
// its interface. A step that fails leaves its member empty. Never fails.
void BindPageContext() noexcept;

// Empties Application, Server, Session, Request, Response, then the object
// context. Never fails.
void ReleasePageContext() noexcept;

}  // namespace zelvo

#endif  // ZELVO_HOST_PAGE_CONTEXT_H_
