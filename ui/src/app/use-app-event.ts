// A subscription to an application event for as long as the component is
// mounted. The unsubscribe function arrives later than the mount: when the
// component has gone by then, it is called at once. A failed subscription
// is ignored.
import { useEffect, useRef } from "react";

export type Subscribe<T> = (handler: (payload: T) => void) => Promise<() => void>;

export function useAppEvent<T>(subscribe: Subscribe<T>, handler: (payload: T) => void) {
  // The latest handler, so that a new one does not subscribe anew.
  const handlerRef = useRef(handler);
  useEffect(() => {
    handlerRef.current = handler;
  });
  useEffect(() => {
    let mounted = true;
    let unsubscribe: (() => void) | null = null;
    subscribe((payload) => {
      if (mounted) handlerRef.current(payload);
    }).then(
      (stop) => {
        if (mounted) unsubscribe = stop;
        else stop();
      },
      () => {},
    );
    return () => {
      mounted = false;
      unsubscribe?.();
    };
  }, [subscribe]);
}
