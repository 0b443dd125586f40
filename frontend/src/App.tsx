import { AppLoading } from "./components/AppLoading";

export function App() {
  return <AppLoading />;
}
