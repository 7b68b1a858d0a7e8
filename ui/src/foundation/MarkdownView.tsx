import { type Block, type Inline, parseBlocks } from "./markdown";
import "./markdown.css";

function Spans({ spans }: { spans: Inline[] }) {
  return (
    <>
      {spans.map((span, index) => {
        switch (span.kind) {
          case "text":
            return span.text;
          case "code":
            return <code key={index}>{span.text}</code>;
          case "bold":
            return <strong key={index}><Spans spans={span.children} /></strong>;
          case "italic":
            return <em key={index}><Spans spans={span.children} /></em>;
          case "link":
            // A clicked http(s) link leaves the window for the system browser (the host sees to that).
            return (
              <a key={index} href={span.href} rel="noopener noreferrer">
                <Spans spans={span.children} />
              </a>
            );
        }
      })}
    </>
  );
}

function BlockView({ block }: { block: Block }) {
  switch (block.kind) {
    case "code":
      return <pre><code>{block.text}</code></pre>;
    case "rule":
      return <hr />;
    case "heading": {
      const Heading = `h${block.level}` as "h1" | "h2" | "h3";
      return <Heading><Spans spans={block.content} /></Heading>;
    }
    case "list":
      return (
        <ul>
          {block.items.map((item, index) => (
            <li key={index}><Spans spans={item} /></li>
          ))}
        </ul>
      );
    case "paragraph":
      return <p><Spans spans={block.content} /></p>;
  }
}

// Shows Markdown from agents and documents as plain text structure: every
// character reaches the page as text, never as markup.
export function MarkdownView({ markdown }: { markdown: string }) {
  return (
    <div class="markdown">
      {parseBlocks(markdown).map((block, index) => (
        <BlockView key={index} block={block} />
      ))}
    </div>
  );
}
